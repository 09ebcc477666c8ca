#pragma once

// The speaking character: a cartoon figure that pops up beside a screen, says a text aloud with Japanese
// speech and shows it in a word balloon.
//
// A screen hosts its characters in a `Characters` collection, loads one under an
// identifier and keeps the loaded `Character`. Every call only queues a request: requests play one after
// another in the order issued, and the caller never waits. A character never falls far behind the child: it
// keeps at most the phrase it is saying and the newest one asked for, and of the characters of one program
// only one is seen and heard at a time. Missing pieces (character file, speech data, audio device) never fail
// a call; the character degrades to what it can still do.
//
// Screens make their collection with the Agent::Factory the program hands them, so tests can hand them one
// that makes a recording fake.

#include "character_ids.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Character
{
public:
    virtual ~Character() = default;

    // Later speech uses this speech mode; an unknown identifier keeps the default Japanese voice.
    virtual void setTTSModeID(const QString& modeId) = 0;
    virtual QString TTSModeID() const = 0;

    // Puts the character's top-left corner at screen pixel (x, y).
    virtual void MoveTo(int x, int y) = 0;
    virtual void Show() = 0;
    virtual void Speak(const QString& text) = 0;
    // Shows `text` in the balloon and says `spoken`: a product whose reading a parent gave, its balloon still
    // showing the name as written. An empty `spoken` says `text`, as Speak(text) does.
    virtual void Speak(const QString& text, const QString& spoken) = 0;
    virtual void Hide() = 0;
};

class QWidget;

class Characters
{
public:
    virtual ~Characters() = default;

    // The screen window the characters stand beside: they belong to it, move with it, stop and hide when it
    // is minimised, hidden or closed, and keep their figure and balloon off the controls of `keepClear` (its
    // children). Those of them built from a row marked form::NeverCovered they never cover: short of room,
    // they rather cover the others, as little as they can. Both must outlive the collection.
    virtual void standBeside(QWidget* screen, const QList<QWidget*>& keepClear) = 0;

    // Loads the character of `file` under `id`. A file that does not exist loads the built-in character.
    virtual void Load(const QString& id, const QString& file) = 0;
    // The character loaded under `id`, or nullptr when none was loaded; owned by this collection.
    virtual Character* Item(const QString& id) = 0;
};

namespace Agent {

// Makes a new character collection for the screen `hostName` ("register", "change").
using Factory = std::function<std::unique_ptr<Characters>(const QString& hostName)>;

// The real characters. The collections one factory makes share what is done once for all of them (the
// speech warmed up after the first paint, a missing character file logged once).
Factory realCharacters();

} // namespace Agent
