#pragma once

#include "animated_character.h"
#include "character.h"

#include <QSet>

#include <functional>

#include <map>
#include <memory>

// What the character hosts of one program share: the speech warmed up once, each character file logged once,
// and the turn to be seen and heard.
class CharacterStage
{
public:
    // How the stage's characters are made. None given: paced by the real clock, with the speech module's
    // voice.
    using CharacterMaker =
        std::function<std::unique_ptr<AnimatedCharacter>(const QString& id, SpeakingTurn* turn)>;

    explicit CharacterStage(CharacterMaker make = {}) : m_make(std::move(make)) {}

    // Loading the speech module and starting its engine and audio output, once, as soon as every window on
    // the screen has been drawn.
    void warmUpOnceDrawn();
    // True the first time `file` is named here.
    bool firstMention(const QString& file);
    SpeakingTurn& turn() { return m_turn; }
    std::unique_ptr<AnimatedCharacter> makeCharacter(const QString& id);

private:
    CharacterMaker m_make;
    SpeakingTurn m_turn;
    bool m_warmUpStarted = false;
    QSet<QString> m_mentionedFiles;
};

// The real character collection of one screen. It owns its characters: destroying it stops and closes
// them all.
class CharacterHost : public Characters
{
public:
    // A host alone has a stage of its own; the hosts of one program share theirs.
    explicit CharacterHost(const QString& hostName,
                           std::shared_ptr<CharacterStage> stage = std::make_shared<CharacterStage>());
    ~CharacterHost() override;

    // The character file's format is not read: a missing or unreadable file gives the built-in character
    // (logged once per file), and loading an identifier again keeps the character already loaded.
    void standBeside(QWidget* screen, const QList<QWidget*>& keepClear) override;
    void Load(const QString& id, const QString& file) override;
    Character* Item(const QString& id) override;

    QString hostName() const { return m_hostName; }

private:
    QString m_hostName;
    std::shared_ptr<CharacterStage> m_stage;
    std::map<QString, std::unique_ptr<AnimatedCharacter>> m_characters;
    QWidget* m_screen = nullptr;
    QList<QWidget*> m_keepClear;
};
