#pragma once

// A clock and a voice for the character's tests, so that its pacing is checked in milliseconds without
// waiting and without the speech module:
//
//     FakePacingClock clock;
//     FakeVoice::Log said;
//     AnimatedCharacter mic(id, &turn, clock, FakeVoice::maker(clock, said));
//     mic.Speak("りんご 120円");
//     clock.advance(0);     // the request starts from the event loop: the balloon is up, the voice begins
//     clock.advance(1000);  // a second later
//
// The fake voice says a text as its words, 100 ms a character, with 200 ms between words (a blank or a
// Japanese comma or full stop separates them): loud in a word, silent between, and a break where it may be
// ended early at the start of each gap. It tells that a clip has begun from the clock (at once, or after
// the delay it is given), as the real voice does from its synthesis thread.

#include "character.h"
#include "pacing_clock.h"
#include "voice.h"

#include <QStringList>

#include <map>
#include <memory>

class FakePacingClock final : public PacingClock
{
public:
    qint64 nowMs() const override { return m_now; }
    int callAfter(int ms, std::function<void()> call) override;
    void cancel(int id) override { m_calls.erase(id); }

    // Moves on by `ms`, making each call that falls due on the way at its time, in order (calls asked for
    // on the way included).
    void advance(qint64 ms);
    // Moves on until `done` holds, a millisecond at a time, at most `limitMs`; whether it came to hold.
    bool advanceUntil(const std::function<bool()>& done, qint64 limitMs = 60000);

private:
    struct Call
    {
        qint64 due;
        std::function<void()> call;
    };
    qint64 m_now = 0;
    int m_lastId = 0;
    // By number: calls due at the same time are made in the order asked.
    std::map<int, Call> m_calls;
};

class FakeVoice final : public Voice
{
public:
    // What the voices of one test were asked to say, in order.
    using Log = QStringList;

    static constexpr qint64 kCharMs = 100;
    static constexpr qint64 kGapMs = 200;

    // `startMs`: how long a clip takes to begin after say(), as the real voice's first samples take a few
    // milliseconds to be made.
    FakeVoice(FakePacingClock& clock, Log& log, int startMs = 0)
        : m_clock(clock), m_log(log), m_startMs(startMs)
    {}
    ~FakeVoice() override { stop(); }

    // The clip `text` makes: its words' spans, in milliseconds from its start.
    struct Span
    {
        qint64 from;
        qint64 to;
    };
    static QList<Span> wordsOf(const QString& text);
    static qint64 lengthOf(const QString& text);

    void say(const QString& text, const QString& modeId) override;
    void stop() override;
    bool isPlaying() const override { return m_playing; }
    bool isAudible() const override { return !m_silent; }
    qint64 durationMs() const override { return m_started ? lengthOf(m_text) : 0; }
    qint64 positionMs() const override;
    float level() const override;
    QList<qint64> breaksMs() const override;
    void silence() override { m_silent = true; }

    // Makes fake voices on `clock` that log to `log`; both must outlive them.
    static std::function<std::unique_ptr<Voice>()> maker(FakePacingClock& clock, Log& log, int startMs = 0);

private:
    FakePacingClock& m_clock;
    Log& m_log;
    int m_startMs;
    QString m_text;
    qint64 m_from = 0;
    bool m_playing = false;
    bool m_started = false;
    bool m_silent = false;
    int m_startCall = 0;
    int m_endCall = 0;
};

namespace Agent {

// The real characters, windows and all, paced by `clock` with fake voices that log to `said`: their
// placement and pop-up are checked without waiting for the animation or a voice. Both outlive the
// collections.
Factory charactersOn(FakePacingClock& clock, FakeVoice::Log& said);

} // namespace Agent
