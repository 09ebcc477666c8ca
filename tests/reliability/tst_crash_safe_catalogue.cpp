// A catalogue save cut off at any moment leaves the old record or the new one, never a mixture and never a
// file that does not open. A child process saves two records in turn as fast as it can and is killed with
// SIGKILL at random moments; after each kill the file must open with CatalogueStore and hold exactly one of
// the two records. PIPORA_KILLS sets the number of kills (50 by default; scripts/soak asks for more).

#include "crash_records.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifndef PIPORA_CATALOGUE_WRITER
#error "PIPORA_CATALOGUE_WRITER names the catalogue_writer program"
#endif

class TestCrashSafeCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWhileSaving()
    {
#ifdef Q_OS_UNIX
        const int kills =
            qEnvironmentVariableIsSet("PIPORA_KILLS") ? qEnvironmentVariableIntValue("PIPORA_KILLS") : 50;
        const CatalogueRecord a = crashRecord(u'A');
        const CatalogueRecord b = crashRecord(u'B');
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        int journals = 0, foundA = 0, foundB = 0;

        for (int i = 0; i < kills; ++i) {
            QProcess writer;
            writer.setProgram(QStringLiteral(PIPORA_CATALOGUE_WRITER));
            writer.setArguments({dir.path()});
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start();
            QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
            while (!writer.canReadLine())
                QVERIFY2(writer.waitForReadyRead(60000), "the writer never reported its first save");
            QCOMPARE(writer.readLine().trimmed(), QByteArray("ready"));

            // A random moment among the saves that follow: the writer spends most of its time inside them.
            QThread::usleep(random.bounded(30000u));
            writer.kill(); // SIGKILL: no handler runs, nothing is flushed or rolled back by the writer itself
            QVERIFY(writer.waitForFinished(60000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            // A journal left behind means the kill fell inside a save; opening rolls it back.
            journals += QFileInfo(dir.filePath(QStringLiteral("pipora.mdb-journal"))).size() > 0;
            CatalogueStore store;
            const Outcome<void> opened = store.open(QDir(dir.path()));
            if (!opened)
                QFAIL(qPrintable(
                    QStringLiteral("kill %1 (seed %2): %3").arg(i).arg(seed).arg(opened.refusal().message)));
            QCOMPARE(store.table().recordCount(), 1);
            const CatalogueRecord found = store.record();
            QVERIFY2(
                found == a || found == b,
                qPrintable(QStringLiteral("kill %1 (seed %2): the record is a mixture").arg(i).arg(seed)));
            (found == a ? foundA : foundB)++;
            store.close();
        }
        qInfo("%d kills survived (seed %u): a save was cut off %d times; record A found %d times, B %d times",
              kills, seed, journals, foundA, foundB);
#else
        QSKIP("killing a process at random moments needs POSIX signals");
#endif
    }
};

QTEST_GUILESS_MAIN(TestCrashSafeCatalogue)
#include "tst_crash_safe_catalogue.moc"
