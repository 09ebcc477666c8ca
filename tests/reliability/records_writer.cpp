// records_writer DIR [saver]: records attempts numbered 1, 2, 3 ... into DIR/pipora.mdb through RecordsStore,
// each in its transaction, as fast as it can, until it is killed. It prints "ready" once the first has
// reached the file. Each attempt's duration is its number, so that the survivors can be checked to be 1..n
// without a gap. With "saver" the attempts go through the screens' saving thread (AttemptSaver), two handed
// over at a time: the next is handed over before the one before it is known to be saved.

#include "attempt_saver.h"
#include "records_store.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool saver = argc == 3 && qstrcmp(argv[2], "saver") == 0;
    const bool end = argc == 4 && qstrcmp(argv[2], "end") == 0;
    if (argc < 2 || (argc > 2 && !saver && !end)) {
        std::fprintf(stderr, "usage: records_writer DIR [saver | end N]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    RecordsStore store;
    if (const Outcome<void> opened = store.open(folder); !opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.refusal().message));
        return 3;
    }
    const Outcome<QList<Records::Attempt>> before = store.attempts();
    if (!before) {
        std::fprintf(stderr, "%s\n", qPrintable(before.refusal().message));
        return 3;
    }
    Records::Attempt a;
    a.when = QDateTime::currentDateTimeUtc();
    a.lesson = QStringLiteral("coins");
    a.total = 770;
    a.tendered = 1000;
    a.rightChange = 230;
    a.laidOut = {100, 100, 10, 10, 10};
    if (end) {
        const qint64 count = QByteArray(argv[3]).toLongLong();
        for (qint64 n = before->size() + 1; n <= before->size() + count; ++n) {
            a.durationMs = n;
            AttemptSaver::save(folder, a);
        }
        return 0;
    }
    quint64 previous = 0;
    for (qint64 n = before->size() + 1;; ++n) {
        a.durationMs = n;
        if (saver) {
            const quint64 handed = AttemptSaver::save(folder, a);
            const std::optional<Refusal> failed =
                AttemptSaver::wait(n == before->size() + 1 ? handed : previous);
            previous = handed;
            if (failed) {
                std::fprintf(stderr, "%s\n", qPrintable(failed->message));
                return 4;
            }
        } else if (const Outcome<void> saved = store.record(a); !saved) {
            std::fprintf(stderr, "%s\n", qPrintable(saved.refusal().message));
            return 4;
        }
        if (n == before->size() + 1) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
