#pragma once

// The command line of pipora and the start directory it chooses.
//
//   pipora          the current directory is the start directory
//   pipora DIR      DIR is the start directory (made when missing)
//   pipora --shop   the user's own shop is the start directory, made from the sample shop on the first run
//
// The start directory is made the process's current directory before the first screen is created: the
// catalogue pipora.mdb, the product pictures and the coin pictures are all read from there.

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

// Makes the start directory the command line asks for the current directory. A start directory that cannot
// be made or entered is told in a message box (through `dialogs`), and the program opens in the current
// directory instead.
// `sampleShop` and `userShop` are where the sample shop lies and where the user's own shop belongs.
void enter(const CommandLine& line, const QString& sampleShop, const QString& userShop, Dialogs& dialogs);

// The title of start-up messages.
inline constexpr char16_t MessageTitle[] = u"ピポラ";

} // namespace StartDir
