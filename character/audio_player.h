#pragma once

// Plays one speech clip at a time on the audio output (PcmOutput: PulseAudio, or ALSA without a sound
// server) and tells how loud it is right now, so the character's mouth can follow the voice.
//
// A clip has played when the output has *played* its last sample, not when it has taken it: an output
// reports idle once every sample is handed over, while its server or device still holds the last part
// (a tenth of a second and more with PulseAudio), and stopping it then would cut the clip's end. So the
// position comes from what the output reports as played, and the clip ends when the output's writer tells
// that it has played the last sample (PcmOutput::End, handed to this player's thread); finished() comes
// then. Nothing asks the output in between but position and loudness, read when they are wanted.
//
// With no audio device (servers, CI, offscreen tests) nothing is heard, but the clip still "plays" on a
// clock: position, loudness and finished() behave as if it were heard, and the balloon stays as long.
//
// A clip is a SpeechStream, which may still be being made while it plays: its length is known from the
// start, its loudness is worked out as its samples arrive.

#include "pcm_output.h"
#include "speech_engine.h"
#include "speech_stream.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <mutex>
#include <optional>

class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    enum class Output
    {
        Default, // the sound server's default output (or ALSA's default device)
        Silent,  // nothing heard: clips play on the clock
    };

    explicit AudioPlayer(QObject* parent = nullptr);
    explicit AudioPlayer(Output output, QObject* parent = nullptr);
    ~AudioPlayer() override;

    // Opens the audio output (on a thread of its own), so that the first clip does not wait for it.
    static void warmUp();

    // From the next clip on, plays on `output`.
    void setOutput(Output output);

    // Starts `audio` at once, replacing any clip still playing (which does not report finished()).
    void play(const SpeechAudio& audio);
    // Starts `stream` at once, the same way. `outputClip`: the number PcmOutput gave the stream when another
    // thread has already handed it to the output, with endReport() (0: it had no output); without it the
    // player hands it over.
    void play(std::shared_ptr<const SpeechStream> stream, std::optional<quint64> outputClip = std::nullopt);
    // What the output is to call when a clip handed to it for this player is over: it hands the news to this
    // player's thread, and drops it once the player is gone. Any thread may call it, at any time.
    PcmOutput::EndReport endReport() const;
    Output output() const { return m_output; }
    // Stops without reporting finished().
    void stop();

    bool isPlaying() const { return m_playing; }
    // Whether the current clip is heard (false: silent, on the clock only).
    bool isAudible() const { return m_outputClip != 0; }
    qint64 durationMs() const { return m_durationMs; }
    qint64 positionMs() const;
    // The loudness at the current position, 0..1 (SpeechStream::level).
    float level() const;
    // Where the current clip may be ended early (SpeechStream::breaksMs); empty while nothing plays.
    QList<qint64> breaksMs() const { return m_playing && m_stream ? m_stream->breaksMs() : QList<qint64>(); }

Q_SIGNALS:
    // A clip has begun: its samples are with the audio output, or, with none, its clock runs.
    void started();
    // The clip has played to its end.
    void finished();

private:
    // Shared with the output's writer thread: who is told of a clip's end (null once the player is gone).
    struct Guard
    {
        std::mutex mutex;
        AudioPlayer* player = nullptr;
    };

    void finish();
    // The output gave up the clip (failed, or another player's clip took it): the rest plays on the clock.
    void continueOnClock();
    // How much of the current clip the output has played, in microseconds (0 without an output).
    qint64 playedUs() const;
    qint64 clipUs() const;
    // The output is done with clip `end.clip`, on this player's thread.
    void outputEnded(const PcmOutput::End& end);
    // The clock's end: without an output the clip ends; with one, only if it stopped making progress.
    void endByClock();

    Output m_output = Output::Default;
    // The current clip's number at the output; 0 while nothing is heard.
    quint64 m_outputClip = 0;
    std::shared_ptr<const SpeechStream> m_stream;
    QElapsedTimer m_clock;
    // Ends the clip by the clock: the only end without a device, a safety net with one.
    QTimer m_endTimer;
    std::shared_ptr<Guard> m_guard = std::make_shared<Guard>();
    qint64 m_playedAtLastCheck = 0;
    qint64 m_sampleCount = 0;
    int m_sampleRate = 0;
    qint64 m_durationMs = 0;
    bool m_playing = false;
};
