// The command line of pipora and the start directory it chooses: --shop opens the user's own shop made from
// the sample, DIR opens DIR, and a start directory that cannot be had is told and the program opens anyway.

#include "fake_dialogs.h"
#include "start_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Action = StartDir::CommandLine::Action;

// Covers the start of the program on three levels: the pure functions that judge the arguments are
// called directly, the choice of folder runs against a temporary tree with fake dialogs that
// record messages, and the built executable runs as a child process. Qt Test calls a test function
// once for each row of its _data partner, and the columns are fetched by name, so names and types
// must agree on both sides. The class has no fields, so rows share nothing through it.
class TestStartDir : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the program's name
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("userShop");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QStringList>("textHas");

        // The help rows share this list, which holds Japanese and English phrases, so help that
        // loses either language fails.
        const QStringList help = {"Usage: pipora [options] [DIR]",
                                  "--shop",
                                  "じぶんの おみせで ひらきます",
                                  "Open your own shop",
                                  "--version",
                                  "バージョン",
                                  "Show the version"};
        QTest::newRow("nothing: the current directory")
            << QStringList{} << Action::Run << false << QString() << QStringList{};
        QTest::newRow("--shop") << QStringList{"--shop"} << Action::Run << true << QString() << QStringList{};
        QTest::newRow("DIR") << QStringList{"/tmp/my shop"} << Action::Run << false
                             << QStringLiteral("/tmp/my shop") << QStringList{};
        QTest::newRow("--help") << QStringList{"--help"} << Action::Help << false << QString() << help;
        QTest::newRow("-h") << QStringList{"-h"} << Action::Help << false << QString() << help;
        // The arguments go to parse as they stand, toolkit options included, so parse must not
        // take "offscreen" for a DIR.
        QTest::newRow("--help among toolkit options")
            << QStringList{"-platform", "offscreen", "--help"} << Action::Help << false << QString() << help;
        // PIPORA_VERSION is joined to its neighbours as adjacent literals, so it has to be defined
        // as a quoted string.
        QTest::newRow("--version") << QStringList{"--version"} << Action::Version << false << QString()
                                   << QStringList{QStringLiteral("ピポラ (pipora) " PIPORA_VERSION "\n")};
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << Action::Error << false << QString()
            << QStringList{"bogus", "Usage: pipora [options] [DIR]", "pipora --help"};
        // The expected directory is empty although "a" came first: an error hands back no
        // half-accepted choice.
        QTest::newRow("two directories") << QStringList{"a", "b"} << Action::Error << false << QString()
                                         << QStringList{"ひとつだけ", "Only one DIR"};
        // userShop is expected false here even though --shop was given, because the action is
        // Error.
        QTest::newRow("--shop and DIR") << QStringList{"--shop", "a"} << Action::Error << false << QString()
                                        << QStringList{"いっしょに", "cannot be used together"};
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(bool, userShop);
        QFETCH(QString, directory);
        QFETCH(QStringList, textHas);

        const StartDir::CommandLine line = StartDir::parse(QStringList{"pipora"} + arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.userShop, userShop);
        QCOMPARE(line.directory, directory);
        for (const QString& part : textHas)
            QVERIFY2(line.text.contains(part), qPrintable(line.text));
        // Checked both ways: a row with an empty textHas skips the loop above, and this line then
        // demands that there is no text at all, as for a plain DIR.
        QCOMPARE(line.text.isEmpty(), textHas.isEmpty());
    }

    // What QApplication will take out of the arguments is taken out before it exists, so that the command
    // line can be judged without a display.
    void withoutToolkitOptions_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after the program's name
        QTest::addColumn<QStringList>("ours");
        QTest::newRow("none") << QStringList{"--shop"} << QStringList{"--shop"};
        QTest::newRow("option and value")
            << QStringList{"-platform", "offscreen", "DIR"} << QStringList{"DIR"};
        // Both dash styles count, and each option takes its value along: two options and two
        // values leave nothing.
        QTest::newRow("two dashes") << QStringList{"--platform", "xcb", "--style", "Fusion"} << QStringList{};
        // The value is joined by "=", so the next argument must not be swallowed as one and --help
        // stays.
        QTest::newRow("joined value") << QStringList{"-style=Fusion", "--help"} << QStringList{"--help"};
        // These options take no value, so the DIR right after -reverse has to survive.
        QTest::newRow("flags") << QStringList{"-reverse", "DIR", "-widgetcount"} << QStringList{"DIR"};
        QTest::newRow("X11's") << QStringList{"-display", ":1", "-geometry", "800x600"} << QStringList{};
        // Unknown options are passed on, so that parse can still report them as errors.
        QTest::newRow("not the toolkit's") << QStringList{"--bogus", "-p"} << QStringList{"--bogus", "-p"};
        // The argument after -qwindowtitle is its value whatever it looks like; read as an option,
        // this --shop would open the wrong folder.
        QTest::newRow("a value that looks like ours")
            << QStringList{"-qwindowtitle", "--shop"} << QStringList{};
    }
    void withoutToolkitOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, ours);
        // The program's name stays first, which is the form parse is given too.
        QCOMPARE(StartDir::withoutToolkitOptions(QStringList{"pipora"} + arguments),
                 QStringList{"pipora"} + ours);
    }

    // The program itself, with no display at all: a wrong command line and --help are answered, not aborted
    // on by the window system.
    void commandLineWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Errors exit with 2 and write only to standard error; --help and --version exit with 0
        // and write only to standard output.
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                        << "Usage: pipora [options] [DIR]";
        QTest::newRow("two directories") << QStringList{"a", "b"} << 2 << ""
                                         << "Only one DIR";
        // With "-platform xcb" taken out, --shop and DIR remain and clash; the answer must come
        // before the xcb platform is tried, as it has no display to connect to.
        QTest::newRow("among toolkit options") << QStringList{"-platform", "xcb", "--shop", "DIR"} << 2 << ""
                                               << "cannot be used together";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: pipora [options] [DIR]"
                                << "";
        QTest::newRow("--version") << QStringList{"-style=Fusion", "--version"} << 0 << "ピポラ (pipora)"
                                   << "";
    }
    void commandLineWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess pipora;
        // A copy for the child process only; the test's own environment stays unchanged.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        // Has to follow the loop, which would remove this variable again.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString());
        pipora.setProcessEnvironment(environment);
        pipora.start(QStringLiteral(PIPORA_EXECUTABLE), arguments);
        QVERIFY(pipora.waitForFinished(30000));
        const QString stdOut = QString::fromLocal8Bit(pipora.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(pipora.readAllStandardError());
        // Comes before the exit code, which means something only after a normal exit; an abort in
        // the window system would show up here as a crash.
        QCOMPARE(pipora.exitStatus(), QProcess::NormalExit);
        // QTEST fetches the expected value from the named column itself, hence no QFETCH for
        // exitCode.
        QTEST(pipora.exitCode(), "exitCode");
        // An empty column means the stream must be silent, so a stray warning on standard error
        // fails the --help row.
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.contains(out), qPrintable(stdOut));
        QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.contains(err), qPrintable(stdErr));
    }

    void shopFolder_data()
    {
        // "shop" is --shop; a DIR starting with ".." is given relative to the directory the program started
        // in; anything else is DIR under the root.
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<bool>("sampleThere");
        QTest::addColumn<QString>("startDir"); // under the root; "." is the directory the program started in
        QTest::addColumn<QStringList>("messageHas");

        QTest::newRow("--shop, first run: the sample is copied")
            << "shop" << true << "data/pipora/shop" << QStringList{};
        // The one message must name the folder that could not be made, the sample, and the folder
        // opened instead.
        QTest::newRow("--shop without a sample: told, opens where it started")
            << "shop" << false << "." << QStringList{"data/pipora/shop", "見本", "started"};
        QTest::newRow("DIR that exists") << "own" << true << "own" << QStringList{};
        QTest::newRow("DIR missing: made") << "new/shop" << true << "new/shop" << QStringList{};
        QTest::newRow("DIR relative: from where it started") << "../own" << true << "own" << QStringList{};
        QTest::newRow("DIR relative and missing: made there")
            << "../new/shop" << true << "new/shop" << QStringList{};
        QTest::newRow("DIR is a file: told, opens where it started")
            << "file" << true << "." << QStringList{"file", "ひらけません", "started"};
        QTest::newRow("no DIR") << "" << true << "." << QStringList{};
    }

    void shopFolder()
    {
        QFETCH(QString, arguments);
        QFETCH(bool, sampleThere);
        QFETCH(QString, startDir);
        QFETCH(QStringList, messageHas);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("started")));
        QVERIFY(dir.mkpath(QStringLiteral("own")));
        // The temporary QFile creates an empty file and closes it at the end of the statement.
        QVERIFY(QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly));
        if (sampleThere) {
            QVERIFY(dir.mkpath(QStringLiteral("sample")));
            QVERIFY(QFile(dir.filePath(QStringLiteral("sample/pipora.mdb"))).open(QIODevice::WriteOnly));
        }
        // canonicalPath gives an empty string for a folder that does not exist, so "started" has
        // to be made first.
        const QString started = QDir(dir.filePath(QStringLiteral("started"))).canonicalPath();
        FakeDialogs fakeDialogs;
        FakeDialogs* dialogs = &fakeDialogs;

        StartDir::CommandLine line;
        line.userShop = arguments == QStringLiteral("shop");
        // A ".." path is passed on unresolved, so that shopFolder has to resolve it against
        // `started`: "../own" becomes "own" under the root. Other values are made absolute here.
        if (!line.userShop && !arguments.isEmpty())
            line.directory = arguments.startsWith(QLatin1String("..")) ? arguments : dir.filePath(arguments);
        const QString userShop = dir.filePath(QStringLiteral("data/pipora/shop"));
        const QDir folder = StartDir::shopFolder(line, started, dir.filePath(QStringLiteral("sample")),
                                                 userShop, fakeDialogs);

        const QString expected = dir.filePath(startDir == u'.' ? QStringLiteral("started") : startDir);
        // Checked first because absolutePath below would quietly complete a relative path from the
        // test's current directory.
        QVERIFY(folder.isAbsolute());
        // This also proves that the folder exists: had "new/shop" not been made, canonicalPath
        // would be empty and differ. The returned path must be free of symbolic links as well,
        // since absolutePath does not resolve them.
        QCOMPARE(folder.absolutePath(), QDir(expected).canonicalPath());
        // Guards the loop below, where constFirst needs a non-empty list; a row that expects no
        // message also fails if one is shown.
        QCOMPARE(dialogs->messages.size(), messageHas.isEmpty() ? 0 : 1);
        for (const QString& part : messageHas) {
            QVERIFY2(dialogs->messages.constFirst().text.contains(part),
                     qPrintable(dialogs->messages.first().text));
            QVERIFY(dialogs->messages.constFirst().stop);
        }
        // Works both ways: with a sample its pipora.mdb must arrive in the user's shop, and
        // without one no such file may appear.
        if (line.userShop)
            QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("data/pipora/shop/pipora.mdb"))), sampleThere);
    }
};

QTEST_MAIN(TestStartDir)
#include "tst_start_dir.moc"
