#include "character_host.h"

#include "animated_character.h"
#include "balloon_window.h"
#include "character_log.h"
#include "mapped_files.h"
#include "speech_loader.h"
#include "windows_drawn.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

#include <utility>

namespace {

// Loading the speech module and starting its engine (espeak-ng, MeCab) and audio output takes tens of
// milliseconds on the user-interface thread (espeak-ng also sets the process's character locale, so it stays
// off other threads). It runs once, as soon as every window on the screen has been drawn: nothing of the
// speech stack is mapped before the start-up screens are, and the first announcement finds it ready.
void warmUpOnceDrawn()
{
    static bool started = false;
    if (std::exchange(started, true))
        return;
    whenEveryWindowDrawn(qApp, [] {
        // The first paint leaves megabytes of the Japanese fonts' files resident for the few glyphs it drew
        // (mapped_files.h); they go back before the speech stack is mapped, so that the two do not add up.
        MappedFiles::releaseReadOnly(MappedFiles::isFontFile);
        if (SpeechModule* speech = speechModule())
            speech->warmUp();
        FigureWindow::warmUp();
        BalloonWindow::warmUp();
    });
}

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
    warmUpOnceDrawn();
    m_characters.emplace(id, std::move(character));
}

Character* CharacterHost::Item(const QString& id)
{
    const auto found = m_characters.find(id);
    return found == m_characters.end() ? nullptr : found->second.get();
}
