#include "character_host.h"

#include "animated_character.h"
#include "balloon_window.h"
#include "character_log.h"
#include "speech_loader.h"
#include "windows_drawn.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

// Loading the speech module, its engine (Open JTalk's dictionary and the Mei voice, on the synthesis
// thread) and its audio output takes tens of milliseconds. It starts once, as soon as every window on the
// screen has been drawn: nothing of the speech stack is mapped before the start-up screens are, and the
// first announcement finds it ready.
void CharacterStage::warmUpOnceDrawn()
{
    if (std::exchange(m_warmUpStarted, true))
        return;
    // Characters made otherwise (a test's, on a fake clock) do not speak with the speech module.
    whenEveryWindowDrawn(qApp, [speaks = !m_make] {
        if (SpeechModule* speech = speaks ? speechModule() : nullptr)
            speech->warmUp();
        FigureWindow::warmUp();
        BalloonWindow::warmUp();
    });
}

std::unique_ptr<AnimatedCharacter> CharacterStage::makeCharacter(const QString& id)
{
    return m_make ? m_make(id, &m_turn) : std::make_unique<AnimatedCharacter>(id, &m_turn);
}

bool CharacterStage::firstMention(const QString& file)
{
    if (m_mentionedFiles.contains(file))
        return false;
    m_mentionedFiles.insert(file);
    return true;
}

CharacterHost::CharacterHost(const QString& hostName, std::shared_ptr<CharacterStage> stage)
    : m_hostName(hostName), m_stage(std::move(stage))
{}

CharacterHost::~CharacterHost() = default;

void CharacterHost::Load(const QString& id, const QString& file)
{
    if (m_stage->firstMention(file)) {
        if (QFileInfo::exists(file))
            qCInfo(lcCharacter) << "character file" << file
                                << "is not in a readable format; using the built-in" << id;
        else // as always on Linux: nothing the user needs to hear of
            qCDebug(lcCharacter) << "character file" << file << "not found; using the built-in" << id;
    }
    if (m_characters.count(id))
        return;
    std::unique_ptr<AnimatedCharacter> character = m_stage->makeCharacter(id);
    if (m_screen)
        character->standBeside(m_screen, m_keepClear);
    m_stage->warmUpOnceDrawn();
    m_characters.emplace(id, std::move(character));
}

void CharacterHost::standBeside(QWidget* screen, const QList<QWidget*>& keepClear)
{
    m_screen = screen;
    m_keepClear = keepClear;
    for (auto& [id, character] : m_characters)
        character->standBeside(screen, keepClear);
}

Character* CharacterHost::Item(const QString& id)
{
    const auto found = m_characters.find(id);
    return found == m_characters.end() ? nullptr : found->second.get();
}
