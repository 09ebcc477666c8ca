// An attempt's save cut off at any moment loses that attempt at most, never the ones before it nor the file.
// A child process records attempts numbered 1, 2, 3 ... as fast as it can (through the store, or through the
// screens' saving thread) and is killed with SIGKILL at random moments; after each kill the file must open,
// the attempts must be 1..n without a gap and n must not be below the count before that writer started.
// With the register's choice of a child handed over before each attempt, the file's choice must be in order
// with the attempts: the last attempt's child, or the next one's.
// PIPORA_KILLS sets the number of kills (20 by default).

#include "catalogue_store.h"
#include "records_store.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifndef PIPORA_RECORDS_WRITER
#error "PIPORA_RECORDS_WRITER names the records_writer program"
#endif

class TestCrashSafeRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The store's saves one after another, and the screens' saving thread with the next attempt handed over
    // while the one before is being saved.
    void killedWhileRecording_data()
    {
        QTest::addColumn<QStringList>("mode");
        QTest::newRow("the store") << QStringList();
        QTest::newRow("the saving thread") << QStringList{QStringLiteral("saver")};
        QTest::newRow("the saving thread, a choice before each") << QStringList{QStringLiteral("choices")};
    }
    void killedWhileRecording()
    {
        QFETCH(QStringList, mode);
#ifdef Q_OS_UNIX
        const int kills =
            qEnvironmentVariableIsSet("PIPORA_KILLS") ? qEnvironmentVariableIntValue("PIPORA_KILLS") : 20;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int journals = 0;
        qsizetype kept = 0;

        for (int i = 0; i < kills; ++i) {
            QProcess writer;
            writer.setProgram(QStringLiteral(PIPORA_RECORDS_WRITER));
            writer.setArguments(QStringList{dir.path()} + mode);
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start();
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            while (!writer.canReadLine())
                QVERIFY2(writer.waitForReadyRead(60000), "the writer never reported its first attempt");
            QCOMPARE(writer.readLine().trimmed(), QByteArray("ready"));

            QThread::usleep(random.bounded(30000u));
            writer.kill(); // SIGKILL: nothing is flushed or rolled back by the writer itself
            QVERIFY(writer.waitForFinished(60000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            journals += QFileInfo(dir.filePath(QStringLiteral("pipora.mdb-journal"))).size() > 0;
            RecordsStore store;
            const Outcome<void> opened = store.open(QDir(dir.path()));
            if (!opened)
                QFAIL(qPrintable(
                    QStringLiteral("kill %1 (seed %2): %3").arg(i).arg(seed).arg(opened.refusal().message)));
            const Outcome<QList<Records::Attempt>> attempts = store.attempts();
            QVERIFY2(attempts, qPrintable(attempts ? QString() : attempts.refusal().message));
            // The writer had saved one more than before at least ("ready").
            QVERIFY2(attempts->size() > kept,
                     qPrintable(QStringLiteral("kill %1 (seed %2): attempts lost").arg(i).arg(seed)));
            for (qsizetype n = 0; n < attempts->size(); ++n)
                QCOMPARE(attempts->at(n).durationMs, qint64(n + 1));
            QCOMPARE(attempts->last().laidOut, (QList<int>{100, 100, 10, 10, 10}));
            kept = attempts->size();
            if (mode == QStringList{QStringLiteral("choices")}) {
                // Choices and attempts are saved in the order handed over: attempt n is the child's chosen
                // just before it, and the file's choice is the last attempt's child or the next one's.
                const Outcome<QList<Records::Child>> children = store.children();
                QVERIFY(children && children->size() == 3);
                const auto childOf = [&](qsizetype n) { return children->at(n % 3).id; };
                for (qsizetype n = 0; n < attempts->size(); ++n)
                    QCOMPARE(attempts->at(n).child, childOf(n + 1));
                const Outcome<qint64> chosen = store.chosenChild();
                QVERIFY(chosen);
                QVERIFY2(
                    *chosen == childOf(kept) || *chosen == childOf(kept + 1),
                    qPrintable(QStringLiteral("kill %1 (seed %2): choice out of order").arg(i).arg(seed)));
            }
            store.close();
        }
        // The catalogue store still takes the file as the shop's.
        CatalogueStore catalogue;
        QVERIFY(catalogue.open(QDir(dir.path())));
        qInfo("%d kills survived (seed %u): a save was cut off %d times; %lld attempts kept", kills, seed,
              journals, qlonglong(kept));
#else
        QSKIP("killing a process at random moments needs POSIX signals");
#endif
    }

    // Attempts handed over to the saving thread are saved before the program ends, in the order handed over,
    // though the program never waits for them.
    void savedBeforeTheEnd()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        constexpr int Count = 40;
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(PIPORA_RECORDS_WRITER),
                     {dir.path(), QStringLiteral("end"), QString::number(Count)});
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        RecordsStore store;
        QVERIFY(store.open(QDir(dir.path())));
        const Outcome<QList<Records::Attempt>> attempts = store.attempts();
        QVERIFY(attempts);
        QCOMPARE(attempts->size(), qsizetype(Count));
        for (qsizetype n = 0; n < attempts->size(); ++n)
            QCOMPARE(attempts->at(n).durationMs, qint64(n + 1));
    }
};

QTEST_GUILESS_MAIN(TestCrashSafeRecords)
#include "tst_crash_safe_records.moc"
