#pragma once

#include "animated_character.h"
#include "character.h"

#include <QSet>

#include <map>
#include <memory>

// What the character hosts of one program share: the speech warmed up once, each character file logged once,
// and the turn to be seen and heard.
class CharacterStage
{
public:
    // The program's stage: its characters paced by the real clock, with the speech module's voice.
    CharacterStage() = default;
    // A stage whose characters are paced by `clock` (which outlives them) with the voices `makeVoice`
    // makes, and no speech module started: the program's own characters on a test's clock and voice, which
    // tests move on by hand instead of waiting for speech to be said.
    CharacterStage(PacingClock& clock, AnimatedCharacter::VoiceMaker makeVoice)
        : m_clock(&clock), m_makeVoice(std::move(makeVoice))
    {}

    // Loading the speech module and starting its engine and audio output, once, as soon as every window on
    // the screen has been drawn (the speech module only on the real clock).
    void warmUpOnceDrawn();
    // A character of this stage.
    std::unique_ptr<AnimatedCharacter> make(const QString& id);
    // True the first time `file` is named here.
    bool firstMention(const QString& file);
    SpeakingTurn& turn() { return m_turn; }

private:
    SpeakingTurn m_turn;
    PacingClock* m_clock = nullptr; // null: the real clock and voice
    AnimatedCharacter::VoiceMaker m_makeVoice;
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
