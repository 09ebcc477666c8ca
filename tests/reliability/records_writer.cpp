// records_writer DIR [saver]: records attempts numbered 1, 2, 3 ... into DIR/pipora.mdb through RecordsStore,
// each in its transaction, as fast as it can, until it is killed. It prints "ready" once the first has
// reached the file. Each attempt's duration is its number, so that the survivors can be checked to be 1..n
// without a gap. With "saver" the attempts go through the screens' saving thread (AttemptSaver), two handed
// over at a time: the next is handed over before the one before it is known to be saved. With "choices"
// the same, and before each attempt the register's choice of the child it is for is handed over too: three
// children (made on the first run) take turns, attempt n being the n % 3'th's.

#include "attempt_saver.h"
#include "records_store.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const bool choices = argc == 3 && qstrcmp(argv[2], "choices") == 0;
    const bool saver = choices || (argc == 3 && qstrcmp(argv[2], "saver") == 0);
    const bool end = argc == 4 && qstrcmp(argv[2], "end") == 0;
    if (argc < 2 || (argc > 2 && !saver && !end)) {
        std::fprintf(stderr, "usage: records_writer DIR [saver | choices | end N]\n");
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
    QList<qint64> children;
    if (choices) {
        Outcome<QList<Records::Child>> all = store.children();
        // The first run makes them, before its first attempt; the later ones find them.
        if (all && all->isEmpty()) {
            for (const char* name : {"あ", "い", "う"})
                if (const Outcome<Records::Child> added =
                        store.addChild(QString::fromUtf8(name), 0xFFB3BA, QStringLiteral("cat"));
                    !added) {
                    std::fprintf(stderr, "%s\n", qPrintable(added.refusal().message));
                    return 3;
                }
            all = store.children();
        }
        if (!all || all->size() != 3) {
            std::fprintf(stderr, "%s\n", all ? "not three children" : qPrintable(all.refusal().message));
            return 3;
        }
        for (const Records::Child& c : *all)
            children << c.id;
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
        if (choices) {
            a.child = children.at(n % 3);
            AttemptSaver::choose(folder, a.child);
        }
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
