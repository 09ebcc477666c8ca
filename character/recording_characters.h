#pragma once

// A fake character collection for the screens' tests: nothing is shown or heard, every request is
// written to a log that the test owns and that every collection of one factory shares.
//
//     RecordingCharacters::Log log;
//     Agent::Factory characters = RecordingCharacters::factory(log);   // hand it to the screens
//     ... drive the screen ...
//     QCOMPARE(log.entries(), QStringList({
//         "register: MoveTo 205 156", "register: Show", "register: Speak りんご 120円", "register: Hide"}));
//
// Log entries are "<host>: <request> <arguments>", the host being the name the factory was called with:
//     "<host>: Load <id> <file>"   "<host>: TTSModeID <mode>"   "<host>: MoveTo <x> <y>"
//     "<host>: Show"               "<host>: Speak <text>"        "<host>: Hide"
//     "<host>: Speak <text> (say <spoken>)": the balloon shows <text>, the voice says <spoken>
// Item() is a lookup, not a request, and is not logged; it returns nullptr for an identifier never loaded.
//
// around() records the same way and passes every request on to the characters another factory makes (the
// real ones, say), so a test sees what the real characters were asked to do while they show and speak it.

#include "character.h"

#include <QStringList>

#include <map>
#include <memory>

class RecordingCharacters : public Characters
{
public:
    // The requests of every collection that writes to it, in the order issued.
    class Log
    {
    public:
        QStringList entries() const { return m_entries; }
        void clear() { m_entries.clear(); }
        void record(const QString& entry) { m_entries.append(entry); }

    private:
        QStringList m_entries;
    };

    // `inner`, when given, receives every request after it is logged.
    RecordingCharacters(const QString& hostName, Log& log, std::unique_ptr<Characters> inner = {});
    ~RecordingCharacters() override;

    // Where the characters would stand is no request of the design's, and is not logged.
    void standBeside(QWidget* screen, const QList<QWidget*>& keepClear) override;
    void Load(const QString& id, const QString& file) override;
    Character* Item(const QString& id) override;

    // Makes recording collections that write to `log`, which must outlive them.
    static Agent::Factory factory(Log& log);
    // Makes collections that write to `log` and pass each request on to a collection of `inner`.
    static Agent::Factory around(Agent::Factory inner, Log& log);

private:
    QString m_hostName;
    Log& m_log;
    std::unique_ptr<Characters> m_inner;
    // Declared after m_inner, so destroyed before it: each points into it.
    std::map<QString, std::unique_ptr<Character>> m_characters;
};
