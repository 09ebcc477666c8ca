// pipora-bench-records: a class's school year of records in the shop's file, and what reading it costs.
//
//     pipora-bench-records [ATTEMPTS] [CHILDREN]
//
// Fills a fresh pipora.mdb in a temporary folder with CHILDREN children (30) and ATTEMPTS attempts (300,000)
// spread over 200 school days, made the way the store makes them (the tables by the store's first write, the
// rows in one bulk transaction, since a year of one-by-one saves is what is being stood in for). Then
// prints the file's size, the time of one attempt saved through RecordsStore::record, each its own
// transaction on the disk, and through the child's screen's AttemptRecorder: how long the screen waits
// (the hand-over to the saving thread) and how long that thread takes, a store opened afresh each time
// (median, 99th percentile and max of 1000 each); then the time of the class overview and of a child's
// report (median and max of 9 each, every one from a store opened afresh, as the report screen would), and of
// the CSV export. A child chosen on the register (the chooser's one press, 1000 of them, each waited for):
// what the press costs the screens' thread and how long until the saving thread has kept the choice, beside
// the store's own save of a choice, which is what a press cost when the screens wrote it themselves. Each
// figure is printed beside its target; nothing fails on a slow machine. The chooser's widgets are made on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "attempt_recorder.h"
#include "attempt_saver.h"
#include "child_chooser.h"
#include "records_store.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Saves = 1000;

struct Spread
{
    double median = 0, p99 = 0, max = 0;
};

Spread spreadOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.at(ms.size() * 99 / 100), ms.back()};
}

void line(const char* what, Spread s, double target)
{
    std::printf("  %-34s median %7.2f ms   max %7.2f ms   target <= %g ms  %s\n", what, s.median, s.max,
                target, s.max <= target ? "met" : (s.median <= target ? "met by the median" : "MISSED"));
}

// With the 99th percentile too, for the saves, whose worst is one slow sync of the disk among many. A
// target of 0: a figure told beside the one that has the target.
void saveLine(const char* what, Spread s, double target)
{
    std::printf("  %-36s median %7.2f ms   p99 %7.2f ms   max %7.2f ms   ", what, s.median, s.p99, s.max);
    if (target <= 0)
        std::printf("(the disk's; no target)\n");
    else
        std::printf("target <= %g ms  %s\n", target,
                    s.max <= target ? "met" : (s.p99 <= target ? "met by 99 in 100" : "MISSED"));
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int attempts = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300000;
    const int children = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30;
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).absoluteFilePath(QStringLiteral("pipora.mdb"));
    QList<qint64> ids;
    {
        RecordsStore store;
        if (!store.open(QDir(dir.path())))
            return 1;
        for (int c = 0; c < children; ++c) {
            const auto added =
                store.addChild(QStringLiteral("こども%1").arg(c + 1), 0x336699, QStringLiteral("cat"));
            if (!added) {
                std::fprintf(stderr, "%s\n", qPrintable(added.refusal().message));
                return 1;
            }
            ids << added->id;
        }
    }

    QElapsedTimer fill;
    fill.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN"));
        q.prepare(QStringLiteral(
            "INSERT INTO \"記録\" (\"子ども\", \"日時\", \"練習\", \"段階\", \"合計\", \"預かり\", "
            "\"おつり\", \"並べたお金\", \"回数\", \"時間\", \"答え\") VALUES (?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?)"));
        QRandomGenerator random(7);
        const QDateTime start(QDate(2025, 4, 7), QTime(0, 0), Qt::UTC);
        const QStringList lessons = {QStringLiteral("coins"), QStringLiteral("bills"),
                                     QStringLiteral("mixed")};
        for (int i = 0; i < attempts; ++i) {
            const int child = i % children;
            // The attempts of a child in time order: 200 school days, mornings.
            const qint64 nth = i / children;
            const qint64 perDay = std::max<qint64>(1, attempts / children / 200);
            const QDateTime when =
                start.addDays(nth / perDay).addSecs(8 * 3600 + (nth % perDay) * 40 + random.bounded(30));
            const int change = int(random.bounded(1000));
            QList<int> laid = Records::rightPieces(change);
            int tries = 1;
            if (random.bounded(4) == 0) { // a quarter wrong at first: a piece left out or one too many
                tries = 2 + int(random.bounded(2));
                if (!laid.isEmpty() && random.bounded(2))
                    laid.removeAt(int(random.bounded(int(laid.size()))));
                else
                    laid << Records::TrayKinds.at(random.bounded(int(Records::TrayKinds.size())));
            }
            q.addBindValue(ids.at(child));
            q.addBindValue(when.toString(Qt::ISODate));
            q.addBindValue(lessons.at(i % 3));
            q.addBindValue(int(nth * 10 / (attempts / children + 1)));
            q.addBindValue(1000 - change);
            q.addBindValue(1000);
            q.addBindValue(change);
            q.addBindValue(laid.isEmpty() ? QStringLiteral("") : Records::piecesText(laid));
            q.addBindValue(tries);
            q.addBindValue(2000 + int(random.bounded(20000)));
            q.addBindValue(0);
            if (!q.exec()) {
                std::fprintf(stderr, "fill failed at %d\n", i);
                return 1;
            }
        }
        q.exec(QStringLiteral("COMMIT"));
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    const double fillS = fill.elapsed() / 1000.0;

    std::printf("records: %d children, %d attempts (filled in %.1f s)\n", children, attempts, fillS);
    const double mb = QFileInfo(file).size() / (1024.0 * 1024.0);
    std::printf("  %-34s %7.1f MB   target < 50 MB  %s\n", "file size", mb, mb < 50 ? "met" : "MISSED");

    // The fill leaves its 30 MB in the page cache, unwritten; the first commit's sync would write all of
    // it and time the fill, not a save. A year of saves made one by one reached the disk as they were made.
    ::sync();

    std::vector<double> saves, screenSaves, threadSaves, overviews, reports;
    {
        RecordsStore store;
        if (!store.open(QDir(dir.path())))
            return 1;
        Records::Attempt a;
        a.lesson = Records::CountLesson;
        a.total = 770;
        a.tendered = 1000;
        a.rightChange = 230;
        a.laidOut = {100, 100, 10, 10, 10};
        for (int i = 0; i < Saves; ++i) {
            a.child = ids.at(i % children);
            a.when = QDateTime::currentDateTimeUtc();
            QElapsedTimer t;
            t.start();
            if (!store.record(a))
                return 1;
            saves.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    {
        // What the child's screen does when she is right: the recorder hands the attempt over to the saving
        // thread (AttemptSaver), which opens the store afresh and saves it. The screen's time is the
        // hand-over; the saving thread's own time is reported beside it. Each save is waited for before the
        // next task starts, as a child's next attempt comes seconds later.
        AttemptRecorder recorder{QDir(dir.path())};
        for (int i = 0; i < Saves; ++i) {
            recorder.started(Records::CountLesson, ids.at(i % children), 1, 770, 1000, 230);
            for (int piece : {100, 100, 10, 10, 10})
                recorder.laid(piece);
            QElapsedTimer t;
            t.start();
            recorder.checked(true);
            screenSaves.push_back(t.nsecsElapsed() / 1e6);
            if (const std::optional<Refusal> failed = recorder.lastFailure()) {
                std::fprintf(stderr, "%s\n", qPrintable(failed->message));
                return 1;
            }
        }
        for (double ms : AttemptSaver::saveTimes())
            threadSaves.push_back(ms);
    }
    std::vector<double> choices, screenChoices, keptChoices;
    {
        RecordsStore store;
        if (!store.open(QDir(dir.path())))
            return 1;
        for (int i = 0; i < Saves; ++i) {
            QElapsedTimer t;
            t.start();
            if (!store.choose(ids.at(i % children)))
                return 1;
            choices.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    {
        // The register's chooser: a strip and a row of five stickers with their names, the class read once
        // when it is made. Each press chooses the next child, so that each one changes who plays.
        QWidget window;
        auto* button = new QPushButton(&window);
        button->resize(260, 27);
        QList<QPushButton*> stickers;
        QList<QLabel*> names;
        for (int k = 0; k < 5; ++k) {
            stickers << new QPushButton(&window);
            stickers.back()->resize(64, 57);
            names << new QLabel(&window);
        }
        auto* chooser = new ChildChooser(button, stickers, names, QDir(dir.path()));
        for (int i = 0; i < Saves; ++i) {
            QElapsedTimer t;
            t.start();
            chooser->choose(ids.at((i + 1) % children));
            screenChoices.push_back(t.nsecsElapsed() / 1e6);
            AttemptSaver::waitForAll();
            keptChoices.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        RecordsStore store;
        if (!store.open(QDir(dir.path())))
            return 1;
        const auto rows = store.overview();
        if (!rows)
            return 1;
        overviews.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        RecordsStore other;
        if (!other.open(QDir(dir.path())))
            return 1;
        const auto report = other.report(ids.at(i % children));
        if (!report)
            return 1;
        reports.push_back(t.nsecsElapsed() / 1e6);
    }
    saveLine("an attempt saved (the store)", spreadOf(saves), 5);
    saveLine("an attempt saved (the screen waits)", spreadOf(screenSaves), 5);
    saveLine("  the saving thread's own time", spreadOf(threadSaves), 0);
    saveLine("a child chosen (the store)", spreadOf(choices), 0);
    saveLine("a child chosen (the screen waits)", spreadOf(screenChoices), 5);
    saveLine("  until the saving thread kept it", spreadOf(keptChoices), 0);
    line("the class overview", spreadOf(overviews), 300);
    line("a child's report", spreadOf(reports), 300);
    {
        QElapsedTimer t;
        t.start();
        RecordsStore store;
        if (!store.open(QDir(dir.path())))
            return 1;
        const auto csv = store.exportCsv();
        if (!csv)
            return 1;
        std::printf("  %-34s %7.0f ms   %.1f MB (no target)\n", "the CSV export", t.nsecsElapsed() / 1e6,
                    csv->size() / (1024.0 * 1024.0));
    }
    return 0;
}
