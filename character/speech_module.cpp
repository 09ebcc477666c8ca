// libpipora-speech.so: the speech engine and the audio output behind the character's Voice interface.

#include "audio_player.h"
#include "speech_engine.h"
#include "texts.h"
#include "voice.h"

namespace {

class PlayerVoice final : public Voice
{
public:
    PlayerVoice()
    {
        QObject::connect(&m_player, &AudioPlayer::started, &m_player, [this] {
            if (onStarted)
                onStarted();
        });
        QObject::connect(&m_player, &AudioPlayer::finished, &m_player, [this] {
            if (onFinished)
                onFinished();
        });
    }

    void say(const QString& text, const QString& modeId) override
    {
        m_player.play(SpeechEngine::instance().synthesize(text, modeId));
    }
    void stop() override { m_player.stop(); }
    bool isPlaying() const override { return m_player.isPlaying(); }
    bool isAudible() const override { return m_player.isAudible(); }
    qint64 durationMs() const override { return m_player.durationMs(); }
    float level() const override { return m_player.level(); }
    void silence() override { m_player.setOutput(AudioPlayer::Output::Silent); }

private:
    AudioPlayer m_player;
};

// Every sale says its total and its change on the change screen, over that screen's first drawing; no press
// on the register says a phrase of their shapes before. Read at warm-up, before any sale's screen is made,
// they find the dictionary's pages for them brought in and handed back while the process is small.
QStringList salePhrases()
{
    return {texts::changeScreen::totalIs(Amount{}), texts::changeScreen::changeIs(Amount{})};
}

class Module final : public SpeechModule
{
public:
    void configure(const DataPaths& paths) override
    {
        SpeechEngine::configure({paths.espeakData, paths.mecabDictionaryDirs, paths.shopDictionaries});
    }
    void warmUp() override
    {
        SpeechEngine::warmUp(salePhrases());
        AudioPlayer::warmUp();
    }
    std::unique_ptr<Voice> newVoice() override { return std::make_unique<PlayerVoice>(); }
};

} // namespace

extern "C" Q_DECL_EXPORT SpeechModule* pipora_speech_module_v1()
{
    // The module's entry object, holding nothing itself: it lives as long as the loaded library.
    static Module module;
    return &module;
}
