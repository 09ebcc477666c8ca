#pragma once

// The character's voice, as the speech module gives it.
//
// The speech stack (Open JTalk with the Mei voice, the audio output) lives in a module of its own,
// libpipora-speech.so, that the program loads once its start-up windows are drawn: nothing of it is mapped
// before the first paint. This header is all that the character and the module share: plain interfaces,
// no Qt Multimedia, no speech library.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

// One character's voice: says one text at a time and tells how loud it is at this moment.
class Voice
{
public:
    virtual ~Voice() = default;

    // Turns `text` into speech with the voice that `modeId` selects (an unknown or empty id: the Japanese
    // voice) and starts playing it as soon as its first samples are made (a few milliseconds; the synthesis
    // runs on a thread of its own), replacing any clip still playing (which does not finish). A text with
    // nothing to say, or no speech data, gives an empty clip that ends at once.
    virtual void say(const QString& text, const QString& modeId) = 0;
    // Stops without reporting the end.
    virtual void stop() = 0;

    // From say() until the clip has played (or was stopped), its synthesis included.
    virtual bool isPlaying() const = 0;
    // Whether the current clip is heard (false: silent, played on the clock only).
    virtual bool isAudible() const = 0;
    // The current clip's length, known from onStarted on.
    virtual qint64 durationMs() const = 0;
    // How far the current clip has played, in milliseconds (as heard, or on its clock when silent).
    virtual qint64 positionMs() const = 0;
    // The loudness at the current position, 0 (silence) .. 1 (the clip's loudest moment).
    virtual float level() const = 0;
    // Where the current clip may be ended early without cutting a word: the times, from its start and in
    // order, between its accent phrases. Empty when the voice does not know them; the character then listens
    // for a pause in the loudness.
    virtual QList<qint64> breaksMs() const { return {}; }

    // From the next clip on, plays silently on the clock whatever audio devices there are.
    virtual void silence() = 0;

    // Told when a clip has begun (its first samples are with the audio output, or its clock runs) and when it
    // has played to its end.
    std::function<void()> onStarted;
    std::function<void()> onFinished;
};

// What the speech module offers; one per process, living as long as it.
class SpeechModule
{
public:
    // Where the speech data is looked for; empty members mean the usual places.
    struct DataPaths
    {
        QString voiceFile;            // an HTS voice (.htsvoice)
        QStringList dictionaryDirs;   // Open JTalk dictionaries, tried in order
        QStringList shopDictionaries; // tried in order
    };

    // Sets where the data is looked for; only before the first warmUp() or newVoice().
    virtual void configure(const DataPaths& paths) = 0;
    // Starts the speech engine (on its own thread) and opens the audio output, so that the first clip does
    // not wait for them.
    virtual void warmUp() = 0;
    virtual std::unique_ptr<Voice> newVoice() = 0;

protected:
    ~SpeechModule() = default;
};

// The module's entry point, looked up by this name; the number changes whenever these interfaces do, so that
// a module of another build is refused rather than called wrongly.
#define PIPORA_SPEECH_MODULE_ENTRY "pipora_speech_module_v3"
using SpeechModuleEntry = SpeechModule* (*)();
