#pragma once

// One clip of speech while it is being made. The synthesis thread appends samples as the vocoder makes
// them, the audio output's thread plays them as they come, and the user-interface thread asks how loud the
// clip is where it plays (for the character's mouth). The clip's length is known before its first sample
// (hts_engine knows the frame count before vocoding), so the balloon and the player know when it ends.

#include "speech_engine.h"

#include <QList>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class SpeechStream
{
public:
    SpeechStream(int sampleRate, qint64 sampleCount);
    // A stream holding the whole of `audio` already.
    static std::shared_ptr<SpeechStream> whole(const SpeechAudio& audio);

    int sampleRate() const { return m_rate; }
    qint64 sampleCount() const { return m_count; }
    qint64 durationMs() const { return m_rate > 0 ? m_count * 1000 / m_rate : 0; }
    // Where the clip may be ended early without cutting a word (SpeechEngine::Utterance::breaksMs); set once,
    // before the stream is shared.
    void setBreaksMs(QList<qint64> breaks) { m_breaks = std::move(breaks); }
    const QList<qint64>& breaksMs() const { return m_breaks; }

    // Adds samples at the end (anything past sampleCount() is dropped).
    void append(const qint16* samples, size_t count);
    // No more samples will come; if the stream is short of its length (its synthesis was given up), the
    // rest reads as silence.
    void finish();

    qint64 available() const;
    // Copies up to `max` samples from sample `from` into `out`, waiting up to `wait` for the first of them to
    // be made; returns how many it copied (0: none yet).
    size_t read(qint64 from, qint16* out, size_t max, std::chrono::milliseconds wait) const;

    // The loudness around sample `at`: the RMS of its 20 ms window relative to the loudest window made so far
    // (0 = silence or not made yet, 1 = the loudest moment).
    float level(qint64 at) const;

    static constexpr int kWindowMs = 20;

private:
    void closeWindowsLocked();

    const int m_rate;
    const qint64 m_count;
    const size_t m_window;
    QList<qint64> m_breaks;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_more;
    std::vector<qint16> m_samples;
    bool m_finished = false;
    // The RMS of each whole window made so far, and the loudest of them.
    std::vector<float> m_windows;
    float m_loudest = 0;
};
