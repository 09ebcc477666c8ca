#pragma once

#include "character.h"

#include <map>
#include <memory>

class AnimatedCharacter;

// The real character collection of one screen. It owns its characters: destroying it stops and closes
// them all.
class CharacterHost : public Characters
{
public:
    explicit CharacterHost(const QString& hostName);
    ~CharacterHost() override;

    // The character file's format is not read: a missing or unreadable file gives the built-in character
    // (logged once per file), and loading an identifier again keeps the character already loaded.
    void Load(const QString& id, const QString& file) override;
    Character* Item(const QString& id) override;

    QString hostName() const { return m_hostName; }

private:
    QString m_hostName;
    std::map<QString, std::unique_ptr<AnimatedCharacter>> m_characters;
};
