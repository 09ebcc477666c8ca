// Printing through a real printer queue: a CUPS server of this test's own (its own directory and socket,
// so no other CUPS server on the machine is needed or touched) whose default printer is a cups-pdf queue.
// A printed receipt becomes one job on that queue, of one page or, for a long sale, of more; a message says
// it was printed, and nothing is saved in the shop's directory or the documents folder.
//
// The server is started here and stopped again. It needs root (cups-pdf runs only as root) and the
// packages cups and printer-driver-cups-pdf; without them the test is skipped and says why.

#include "own_home.h"
#include "printed_receipt.h"
#include "stop_process.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString Queue = QStringLiteral("pipora-receipts");
const QString CupsPdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString CupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

// The directory of the server, made before the application so that CUPS_SERVER is set before anything asks
// for printers.
QTemporaryDir* serverDir = nullptr;

QString sbin(const QString& name)
{
    return QStandardPaths::findExecutable(name,
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
}

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Where cups-pdf puts what this user prints: its setting Out, ~/PDF unless set otherwise.
QString cupsPdfOutput()
{
    QString out = QStringLiteral("${HOME}/PDF");
    static const QRegularExpression setting(QStringLiteral("^\\s*Out\\s+(\\S.*)$"),
                                            QRegularExpression::MultilineOption);
    if (const QRegularExpressionMatch m = setting.match(readFile(QStringLiteral("/etc/cups/cups-pdf.conf")));
        m.hasMatch())
        out = m.captured(1).trimmed();
    const passwd* user = getpwuid(geteuid());
    out.replace(QStringLiteral("${HOME}"), user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath());
    out.replace(QStringLiteral("${USER}"), user ? QString::fromLocal8Bit(user->pw_name) : QString());
    return out;
}

} // namespace

class TestCupsPrinting : public QObject
{
    Q_OBJECT

    QProcess m_cupsd;

    QString path(const QString& name) const { return serverDir->filePath(name); }

    // Runs a CUPS command against this test's server; its output, or an empty string when it failed.
    static QString cups(const QString& program, const QStringList& args, bool* ok = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        const bool done =
            p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok)
            *ok = done;
        return QString::fromUtf8(p.readAll());
    }

    QString log() const { return readFile(path(QStringLiteral("log/error_log"))).right(3000); }

private Q_SLOTS:
    void initTestCase()
    {
        if (geteuid() != 0)
            QSKIP("a CUPS server with a cups-pdf queue needs root (cups-pdf runs only as root)");
        const QString cupsd = sbin(QStringLiteral("cupsd"));
        const QString lpadmin = sbin(QStringLiteral("lpadmin"));
        const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
        QStringList missing;
        if (cupsd.isEmpty() || lpadmin.isEmpty() || lpstat.isEmpty())
            missing << QStringLiteral("cupsd, lpadmin, lpstat (packages cups, cups-client)");
        if (!QFile::exists(CupsPdfBackend) || !QFile::exists(CupsPdfPpd))
            missing << QStringLiteral("the cups-pdf backend and its PPD (package printer-driver-cups-pdf)");
        if (!missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("not installed: ") + missing.join(QStringLiteral("; "))));
        QVERIFY(serverDir && serverDir->isValid());

        // Everything of the server in its own directory: the filters run as lp and must reach the spool.
        QVERIFY(QFile::setPermissions(
            serverDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        for (const char* dir : {"etc/ppd", "spool/tmp", "cache", "state", "log"})
            QVERIFY(QDir(serverDir->path()).mkpath(QString::fromLatin1(dir)));
        QVERIFY(writeFile(path(QStringLiteral("cupsd.conf")), QStringLiteral("Listen %1\n"
                                                                             "LogLevel info\n"
                                                                             "Browsing No\n"
                                                                             "WebInterface No\n"
                                                                             "DefaultAuthType None\n"
                                                                             "<Policy default>\n"
                                                                             "  <Limit All>\n"
                                                                             "    Order deny,allow\n"
                                                                             "  </Limit>\n"
                                                                             "</Policy>\n")
                                                                  .arg(path(QStringLiteral("cups.sock")))));
        QVERIFY(
            writeFile(path(QStringLiteral("cups-files.conf")), QStringLiteral("ServerRoot %1/etc\n"
                                                                              "RequestRoot %1/spool\n"
                                                                              "TempDir %1/spool/tmp\n"
                                                                              "CacheDir %1/cache\n"
                                                                              "StateDir %1/state\n"
                                                                              "ErrorLog %1/log/error_log\n"
                                                                              "AccessLog %1/log/access_log\n"
                                                                              "PageLog %1/log/page_log\n"
                                                                              "ServerBin /usr/lib/cups\n"
                                                                              "DataDir /usr/share/cups\n"
                                                                              "FileDevice No\n")
                                                                   .arg(serverDir->path())));

        m_cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
                              QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
        QVERIFY2(m_cupsd.waitForStarted(10000), qPrintable(m_cupsd.errorString()));
        bool running = false;
        // Asked again every 100 ms, and no sleep once it answers.
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(100)) {
            running = m_cupsd.state() == QProcess::Running &&
                      cups(lpstat, {QStringLiteral("-r")}).contains(QStringLiteral("is running"));
            if (running)
                break;
        }
        QVERIFY2(running, qPrintable(QStringLiteral("the CUPS server did not start:\n") + log()));

        bool ok = false;
        const QString added = cups(lpadmin,
                                   {QStringLiteral("-p"), Queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                    QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), CupsPdfPpd},
                                   &ok);
        QVERIFY2(ok, qPrintable(added));
        const QString made = cups(lpadmin, {QStringLiteral("-d"), Queue}, &ok);
        QVERIFY2(ok, qPrintable(made));
    }

    void cleanupTestCase() { stopProcess(m_cupsd); }

    void printsThroughTheQueue_data()
    {
        QTest::addColumn<int>("lines"); // 0: the sale as it was rung up
        QTest::addColumn<int>("pages");
        QTest::newRow("two items") << 0 << 1;
        QTest::newRow("sixty items") << 60 << 2;
    }

    void printsThroughTheQueue()
    {
        QFETCH(int, lines);
        QFETCH(int, pages);
        const OwnHome home;
        AppFixture app;
        QVERIFY(app.shop.isValid());
        app.start();
        ReceiptScreen& receipt = finishedSale(app);
        QVERIFY(receipt.isVisible());
        QCOMPARE(QPrinterInfo::defaultPrinter().printerName(), Queue);
        if (lines > 0)
            setNumberedLines(receipt, lines);
        const QString lpstat = QStandardPaths::findExecutable(QStringLiteral("lpstat"));
        const auto completed = [&] {
            return cups(lpstat,
                        {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), Queue})
                .split(u'\n', Qt::SkipEmptyParts);
        };
        const QStringList completedBefore = completed();

        const auto shopFiles = [&app] {
            return QDir(app.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        const QStringList before = shopFiles();
        const QDir output(cupsPdfOutput());
        const bool outputExisted = output.exists();
        // What the folder held before, and when each file was written: cups-pdf names a file after the job's
        // title and number, so an earlier server's job of the same number is written over, not added.
        QHash<QString, QDateTime> printedBefore;
        for (const QFileInfo& file : output.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            printedBefore.insert(file.fileName(), file.lastModified());
        app.dialogs->messages.clear();
        const Outcome<Printed> printed = receipt.print();
        QVERIFY2(printed, printed ? "" : qPrintable(printed.refusal().message));
        QVERIFY(printed->pdfFile.isEmpty());
        QCOMPARE(printed->pages, pages);
        QCOMPARE(app.dialogs->messages.size(), 1);
        QCOMPARE(app.dialogs->messages.first().text, "レシートを いんさつしました。プリンターを みてね。");
        QVERIFY(!app.dialogs->messages.first().stop);
        QCOMPARE(shopFiles(), before);
        QVERIFY(QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(receipt.controls().printButton->isVisible() && receipt.controls().border->isVisible());
        app.stop();

        // The job reaches the queue, and cups-pdf takes it to the end, with all its pages, titled as the
        // receipt.
        QStringList done;
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QThread::msleep(200)) {
            done = completed();
            for (const QString& earlier : completedBefore)
                done.removeAll(earlier);
            if (!done.isEmpty())
                break;
        }
        QVERIFY2(!done.isEmpty(), qPrintable(QStringLiteral("no job of the queue completed:\n") +
                                             cups(lpstat, {QStringLiteral("-W"), QStringLiteral("all"),
                                                           QStringLiteral("-l"), QStringLiteral("-o")}) +
                                             log()));
        QCOMPARE(done.size(), 1);
        const QString job = done.first().section(u' ', 0, 0);
        QVERIFY2(job.startsWith(Queue + u'-'), qPrintable(done.first()));
        const QString pageLog = readFile(path(QStringLiteral("log/page_log")));
        const QString jobId = job.mid(Queue.size() + 1);
        QVERIFY2(
            pageLog.contains(QRegularExpression(
                QStringLiteral("^%1 \\S+ %2 \\[[^]]*\\] total %3 .*レシート").arg(Queue, jobId).arg(pages),
                QRegularExpression::MultilineOption)),
            qPrintable(pageLog));

        // cups-pdf wrote the page as a PDF of its own, named after the job's title (its bytes in octal) and
        // number; it is removed again. Other printers may write there at the same time: only this one counts.
        QStringList titleBytes;
        for (const char byte : QStringLiteral("レシート").toUtf8())
            titleBytes << QString::number(static_cast<unsigned char>(byte), 8);
        QStringList made;
        for (const QString& file : output.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            if (printedBefore.value(file) != QFileInfo(output.filePath(file)).lastModified() &&
                file.startsWith(titleBytes.join(u'_')) &&
                file.endsWith(QStringLiteral("job_%1.pdf").arg(jobId)))
                made << file;
        QVERIFY2(made.size() == 1, qPrintable(output.path() + u' ' + made.join(u' ')));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {output.filePath(made.first())});
        info.waitForFinished(30000);
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        QFile::remove(output.filePath(made.first()));
        if (!outputExisted)
            QDir().rmdir(output.path());
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))),
                 qPrintable(infoText));
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pipora-cups-XXXXXX"));
    serverDir = &dir;
    // Printers come from this test's server only, whatever this machine or its user has chosen.
    qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("cups.sock")).toLocal8Bit());
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QApplication app(argc, argv);
    TestCupsPrinting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cups_printing.moc"
