/*
 * Turns the command line into a decision: print a text and exit, or run in a particular shop
 * folder. The arguments are parsed twice with the same rules: first from the raw argv with the
 * toolkit's options stripped, before any application object exists, and again from the list that
 * QApplication leaves. Parsing has no side effects beyond its result; printing and exit codes are
 * left to the callers. Choosing the folder comes last, because it may create folders and needs
 * dialogs to report a failure, after which it falls back to the launch folder.
 */
#include "start_dir.h"

#include "texts.h"

#include "dialogs.h"
#include "shop_folder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

const QString Description =
    QStringLiteral("ピポラ: こどもが おみせの レジで おかいけいと おつりを れんしゅうする ゲームです。\n"
                   "pipora: children play shop: ring up goods and count the change, in Japanese.\n"
                   "\n"
                   "DIR を 指定しないときは、いまの フォルダの pipora.mdb を 使います。\n"
                   "Without DIR, the catalogue pipora.mdb in the current directory is used.");

// Kept together so that the objects registered with the parser are the same ones queried
// afterwards. They are built per parse, as the text of --shop includes the user's shop path.
struct Options
{
    QCommandLineOption shop{
        QStringLiteral("shop"),
        QStringLiteral("じぶんの おみせで ひらきます:\n%1\nはじめての ときは 見本の おみせを コピーします。\n"
                       "Open your own shop, made from the sample shop the first time.")
            .arg(QDir::toNativeSeparators(ShopFolder::userShop()))};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("この せつめいを 表示します。\nShow this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("バージョンを 表示します。\nShow the version.")};
};

QString versionLine()
{
    return texts::credits();
}

// Shared by the help text and the hint under each error, so both show the same usage.
const QString UsageLine = QStringLiteral("使いかた / Usage: pipora [options] [DIR]");

// The options every Qt program takes (QGuiApplication's and QApplication's), which QApplication takes out of
// the arguments itself. Each may be written with one dash or two.
const QStringList ToolkitOptionsWithValue = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("style"),           QStringLiteral("stylesheet"),
};
const QStringList ToolkitFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount")};
// Matched as prefixes up to and including the "=", since the value sits in the same argument:
// "-style=fusion" is one argument to drop, "-style fusion" is two.
const QStringList ToolkitOptionsJoined = {QStringLiteral("style="), QStringLiteral("stylesheet="),
                                          QStringLiteral("qmljsdebugger="), QStringLiteral("dialogs="),
                                          QStringLiteral("fontengine=")};

// Whether the program can work in `path`: a folder whose files can be reached (the search permission a
// process needs to enter it).
bool enterable(const QString& path)
{
    const QFileInfo folder(path);
    // Write permission is not required here, so a read-only folder passes.
    return folder.isDir() && folder.isExecutable();
}

} // namespace

namespace StartDir {

CommandLine parse(const QStringList& arguments)
{
    Options options;
    QCommandLineParser parser;
    parser.setApplicationDescription(Description);
    parser.addOptions({options.shop, options.help, options.version});
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("この フォルダで ひらきます。\n（なければ つくります）\n"
                                                "Open the shop in this directory (made when missing)."),
                                 QStringLiteral("[DIR]"));

    CommandLine line;
    // parse() only records what it found, whereas process() would print and exit by itself. Help
    // and version are tested before the failure is, so "--help" beside an unknown option still
    // shows the help.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(options.help)) {
        line.action = CommandLine::Action::Help;
        // Qt names the program by its path, or not at all before the application object exists.
        QString help = parser.helpText();
        // Replaces the first line only and keeps its line break.
        help.replace(0, help.indexOf(u'\n'), UsageLine);
        line.text = help;
        return line;
    }
    if (parser.isSet(options.version)) {
        line.action = CommandLine::Action::Version;
        line.text = versionLine();
        return line;
    }
    // Set ahead of the checks so that each early return below reports an error; only arguments
    // that pass them all reach Run.
    line.action = CommandLine::Action::Error;
    const QString hint = QStringLiteral("\n%1\n「pipora --help」で つかいかたを 表示します。 / "
                                        "Try 'pipora --help' for more information.\n")
                             .arg(UsageLine);
    if (!parsed) {
        // Both values go into one arg() call: a "%2" typed by the user and quoted in the error
        // text is then not taken for a placeholder.
        line.text = QStringLiteral("pipora: %1%2").arg(parser.errorText(), hint);
        return line;
    }
    const QStringList directories = parser.positionalArguments();
    if (directories.size() > 1) {
        line.text =
            QStringLiteral("pipora: フォルダは ひとつだけ 指定できます。 / Only one DIR can be given.%1")
                .arg(hint);
        return line;
    }
    if (parser.isSet(options.shop) && !directories.isEmpty()) {
        line.text = QStringLiteral("pipora: --shop と DIR は いっしょに 使えません。 / "
                                   "--shop and DIR cannot be used together.%1")
                        .arg(hint);
        return line;
    }
    line.action = CommandLine::Action::Run;
    line.userShop = parser.isSet(options.shop);
    // Empty when no DIR was given, which shopFolder() reads as the launch folder.
    line.directory = directories.value(0);
    return line;
}

QStringList withoutToolkitOptions(const QStringList& arguments)
{
    QStringList ours;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // The program's name stays first because the parser skips that entry, and arguments
        // without a dash are DIR candidates.
        if (i == 0 || !argument.startsWith(u'-')) {
            ours << argument;
            continue;
        }
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (ToolkitOptionsWithValue.contains(name)) {
            // "pipora -style fusion toys" becomes "pipora toys"; were the value left in, "fusion"
            // would count as a second DIR and be refused. With the option last, the index just
            // passes the end and the loop stops.
            ++i; // and its value
            continue;
        }
        if (ToolkitFlags.contains(name))
            continue;
        if (std::any_of(ToolkitOptionsJoined.begin(), ToolkitOptionsJoined.end(),
                        [&name](const QString& joined) { return name.startsWith(joined); }))
            continue;
        ours << argument;
    }
    return ours;
}

// Returns an exit code when the program should end now, 0 for help or version and 2 for an error,
// or nothing when it should go on. Running before QApplication, it can answer without a display.
std::optional<int> answerEarly(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parse(withoutToolkitOptions(arguments));
    switch (line.action) {
    case CommandLine::Action::Run:
        return std::nullopt;
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        QTextStream(stdout) << line.text;
        return 0;
    case CommandLine::Action::Error:
        QTextStream(stderr) << line.text;
        return 2;
    }
    return std::nullopt;
}

QDir shopFolder(const CommandLine& line, const QString& launchDir, const QString& sampleShop,
                const QString& userShop, Dialogs& dialogs)
{
    const QString title = QString::fromUtf16(MessageTitle);
    const QDir launch(launchDir);
    QString directory = line.directory;
    if (line.userShop) {
        // An existing shop counts as success, so only a failed copy takes the fallback.
        const ShopFolder::Preparation made = ShopFolder::prepare(sampleShop, userShop);
        if (made.outcome == ShopFolder::Preparation::Outcome::Failed) {
            dialogs.stopMessage(nullptr,
                                QStringLiteral("見本の おみせを %1 に 用意できませんでした。\n%2\n\n"
                                               "いまの フォルダ %3 で ひらきます。")
                                    .arg(QDir::toNativeSeparators(userShop), made.error,
                                         QDir::toNativeSeparators(launch.absolutePath())),
                                title);
            return launch;
        }
        // The user's shop then goes through the same checks as a DIR.
        directory = userShop;
    }
    if (directory.isEmpty())
        return launch;
    // Relative names are resolved against the launch folder, absolute ones stay as they are: from
    // /home/a, "toys" gives /home/a/toys.
    const QString absolute = launch.absoluteFilePath(directory);
    // mkpath() also makes missing parents and succeeds if the folder exists, so the second test is
    // what catches a folder that cannot be entered.
    if (!launch.mkpath(absolute) || !enterable(absolute)) {
        dialogs.stopMessage(
            nullptr,
            QStringLiteral("フォルダ %1 が ひらけません。\n\nいまの フォルダ %2 で "
                           "ひらきます。")
                .arg(QDir::toNativeSeparators(directory), QDir::toNativeSeparators(launch.absolutePath())),
            title);
        return launch;
    }
    // The folder exists by now, so the canonical path is not empty; links and ".." are resolved in
    // it.
    return QDir(QFileInfo(absolute).canonicalFilePath());
}

} // namespace StartDir
