/*
 * Runs characters on a hand-moved clock: nothing queued is called until a test advances the time,
 * and then on the caller's own stack. The voice makes no sound; it derives a clip's timing from
 * the text alone and queues its start on that clock, and the start queues the end. Position,
 * loudness and breaks are worked out from the same word spans, so they agree with each other. The
 * factory at the end ties clock, voice and log to real characters.
 */
#include "fake_pacing.h"

#include "animated_character.h"
#include "character_host.h"

#include <QRegularExpression>

#include <algorithm>

int FakePacingClock::callAfter(int ms, std::function<void()> call)
{
    // Numbers start at 1, which leaves 0 free to mean "no call pending" in the voice.
    const int id = ++m_lastId;
    m_calls.emplace(id, Call{m_now + std::max(0, ms), std::move(call)});
    return id;
}

void FakePacingClock::advance(qint64 ms)
{
    const qint64 until = m_now + std::max<qint64>(0, ms);
    for (;;) {
        auto next = m_calls.end();
        // The strict comparison keeps the lowest number among calls due at the same time. The
        // search restarts after each call, since that call may have added or cancelled others.
        for (auto it = m_calls.begin(); it != m_calls.end(); ++it)
            if (it->second.due <= until && (next == m_calls.end() || it->second.due < next->second.due))
                next = it;
        if (next == m_calls.end())
            break;
        m_now = std::max(m_now, next->second.due);
        const std::function<void()> call = std::move(next->second.call);
        // Erased before it runs, so the call may queue or cancel freely without touching the entry
        // being run.
        m_calls.erase(next);
        call();
    }
    m_now = until;
}

bool FakePacingClock::advanceUntil(const std::function<bool()>& done, qint64 limitMs)
{
    for (qint64 waited = 0; !done(); ++waited) {
        if (waited >= limitMs)
            return false;
        advance(1);
    }
    return true;
}

QList<FakeVoice::Span> FakeVoice::wordsOf(const QString& text)
{
    static const QRegularExpression gap(QStringLiteral("[\\s、。]+"));
    QList<Span> spans;
    qint64 at = 0;
    for (const QString& word : text.split(gap, Qt::SkipEmptyParts)) {
        if (!spans.isEmpty())
            at += kGapMs;
        // "りんご 120円" gives 0 to 300 and 500 to 900, so the clip lasts 900 ms.
        spans.append({at, at + kCharMs * word.size()});
        at = spans.last().to;
    }
    return spans;
}

qint64 FakeVoice::lengthOf(const QString& text)
{
    const QList<Span> spans = wordsOf(text);
    return spans.isEmpty() ? 0 : spans.last().to;
}

void FakeVoice::say(const QString& text, const QString& modeId)
{
    // Cancels the previous clip's pending calls, so its callbacks cannot arrive during the new
    // one.
    Q_UNUSED(modeId)
    stop();
    m_log.append(text);
    m_text = text;
    m_playing = true;
    m_startCall = m_clock.callAfter(m_startMs, [this] {
        m_startCall = 0;
        m_started = true;
        m_from = m_clock.nowMs();
        if (onStarted)
            onStarted();
        m_endCall = m_clock.callAfter(int(lengthOf(m_text)), [this] {
            m_endCall = 0;
            m_playing = false;
            m_started = false;
            if (onFinished)
                onFinished();
        });
    });
}

void FakeVoice::stop()
{
    m_clock.cancel(std::exchange(m_startCall, 0));
    m_clock.cancel(std::exchange(m_endCall, 0));
    m_playing = false;
    m_started = false;
}

qint64 FakeVoice::positionMs() const
{
    return m_started ? std::min(m_clock.nowMs() - m_from, lengthOf(m_text)) : 0;
}

float FakeVoice::level() const
{
    if (!m_started)
        return 0.0f;
    const qint64 at = positionMs();
    const QList<Span> spans = wordsOf(m_text);
    // A span's end is already silent: in the example above, 299 is loud and 300 is not.
    return std::any_of(spans.begin(), spans.end(), [at](const Span& s) { return at >= s.from && at < s.to; })
               ? 1.0f
               : 0.0f;
}

QList<qint64> FakeVoice::breaksMs() const
{
    QList<qint64> breaks;
    const QList<Span> spans = wordsOf(m_text);
    // The last word is left out, as no gap follows it.
    for (qsizetype i = 0; i + 1 < spans.size(); ++i)
        breaks.append(spans[i].to);
    return breaks;
}

std::function<std::unique_ptr<Voice>()> FakeVoice::maker(FakePacingClock& clock, Log& log, int startMs)
{
    return [&clock, &log, startMs] { return std::make_unique<FakeVoice>(clock, log, startMs); };
}

namespace Agent {

Factory charactersOn(FakePacingClock& clock, FakeVoice::Log& said)
{
    auto stage = std::make_shared<CharacterStage>([&clock, &said](const QString& id, SpeakingTurn* turn) {
        return std::make_unique<AnimatedCharacter>(id, turn, clock, FakeVoice::maker(clock, said));
    });
    // The factory's copy of the stage pointer makes every host it creates share one speaking turn.
    return [stage](const QString& hostName) { return std::make_unique<CharacterHost>(hostName, stage); };
}

} // namespace Agent
