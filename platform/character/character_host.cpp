#include "character_host.h"

#include "animated_character.h"
#include "character_log.h"
#include "speech_engine.h"

#include <QFileInfo>
#include <QSet>
#include <QTimer>

namespace {

// Loading the speech engine takes a few tens of milliseconds; it happens just after the screen has
// painted, so that neither the start-up nor the first announcement waits for it.
constexpr int kWarmUpDelayMs = 250;

} // namespace

CharacterHost::CharacterHost(const QString& hostName) : m_hostName(hostName) {}

CharacterHost::~CharacterHost() = default;

void CharacterHost::Load(const QString& id, const QString& file)
{
    static QSet<QString> loggedFiles;
    if (!loggedFiles.contains(file)) {
        loggedFiles.insert(file);
        if (QFileInfo::exists(file))
            qCInfo(lcCharacter) << "character file" << file
                                << "is not in a readable format; using the built-in" << id;
        else
            qCInfo(lcCharacter) << "character file" << file << "not found; using the built-in" << id;
    }
    if (m_characters.count(id))
        return;
    auto character = std::make_unique<AnimatedCharacter>(id);
    QTimer::singleShot(kWarmUpDelayMs, character.get(), [] { SpeechEngine::warmUp(); });
    m_characters.emplace(id, std::move(character));
}

Character* CharacterHost::Item(const QString& id)
{
    const auto found = m_characters.find(id);
    return found == m_characters.end() ? nullptr : found->second.get();
}
