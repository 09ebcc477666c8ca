#pragma once

// The command line of pipora and the start directory (the shop folder) it chooses.
//
//   pipora          the directory pipora was started in is the shop folder
//   pipora DIR      DIR is the shop folder (made when missing)
//   pipora --shop   the user's own shop is the shop folder, made from the sample shop on the first run
//
// The folder is decided once, before the first screen is created, and handed to the program, which hands it
// on: the catalogue pipora.mdb, the product pictures and the coin pictures are all read from there. Nothing
// changes the process's current directory.

#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>

class Dialogs;

namespace StartDir {

struct CommandLine
{
    enum class Action
    {
        Run,
        Help,    // `text` is the help, for standard output
        Version, // `text` is the version line, for standard output
        Error,   // `text` says what is wrong, for standard error
    };
    Action action = Action::Run;
    bool userShop = false; // --shop
    QString directory;     // DIR, when given
    QString text;
};

// Reads the arguments (the program's name first). Options of the toolkit that QApplication takes out of the
// arguments are errors here: before QApplication, parse withoutToolkitOptions(arguments).
CommandLine parse(const QStringList& arguments);

// The arguments without the options that every Qt program takes (-platform NAME, -style=NAME, -reverse …),
// as QApplication will take them out.
QStringList withoutToolkitOptions(const QStringList& arguments);

// --help, --version and a wrong command line, answered before any window system is opened, so that they also
// work without a display: the help or version on standard output and 0, or what is wrong and the usage on
// standard error and 2. Answers the exit code when the program is to end here.
std::optional<int> answerEarly(int argc, char* argv[]);

// The shop folder the command line asks for, as an absolute path with links resolved. `launchDir` is the
// directory pipora was started in: the folder when no DIR is given, and what a relative DIR is taken from. A
// folder that cannot be made or entered is told in a message box (through `dialogs`), and the program opens
// in `launchDir` instead. `sampleShop` and `userShop` are where the sample shop lies and where the user's own
// shop belongs.
QDir shopFolder(const CommandLine& line, const QString& launchDir, const QString& sampleShop,
                const QString& userShop, Dialogs& dialogs);

// The title of start-up messages.
inline constexpr char16_t MessageTitle[] = u"ピポラ";

} // namespace StartDir
