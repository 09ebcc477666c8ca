#pragma once

// A fake character collection for the screens' tests: nothing is shown or heard, every request is
// written to one log shared by the whole test process.
//
//     RecordingCharacters::install();      // Agent::create() now makes recording collections
//     RecordingCharacters::clearLog();
//     ... drive the screen ...
//     QCOMPARE(RecordingCharacters::log(), QStringList({
//         "register: MoveTo 205 156", "register: Show", "register: Speak りんご 120円", "register: Hide"}));
//     RecordingCharacters::uninstall();    // back to the real characters
//
// Log entries are "<host>: <request> <arguments>", the host being the name given to Agent::create():
//     "<host>: Load <id> <file>"   "<host>: TTSModeID <mode>"   "<host>: MoveTo <x> <y>"
//     "<host>: Show"               "<host>: Speak <text>"        "<host>: Hide"
// Item() is a lookup, not a request, and is not logged; it returns nullptr for an identifier never loaded.

#include "character.h"

#include <QStringList>

#include <map>
#include <memory>

class RecordingCharacters : public Characters
{
public:
    explicit RecordingCharacters(const QString& hostName);
    ~RecordingCharacters() override;

    void Load(const QString& id, const QString& file) override;
    Character* Item(const QString& id) override;

    // Makes Agent::create() return RecordingCharacters / restores the real characters.
    static void install();
    static void uninstall();

    static QStringList log();
    static void clearLog();
    // Appends one entry; the recording characters use it, tests rarely need to.
    static void record(const QString& entry);

private:
    QString m_hostName;
    std::map<QString, std::unique_ptr<Character>> m_characters;
};
