/*
 * Holds at most one attempt under way, and ignores what it is told while there is none. started()
 * opens the attempt, laid() and tookBack() edit its pieces until the first check, and a right
 * check or answerShown() completes it and hands it to AttemptSaver.
 */
#include "attempt_recorder.h"

#include "attempt_saver.h"

AttemptRecorder::AttemptRecorder(QDir shopFolder, Clock clock)
    : m_folder(std::move(shopFolder)), m_clock(std::move(clock))
{
    // save() calls the clock untested, and calling an empty std::function throws.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
}

void AttemptRecorder::started(const QString& lesson, qint64 child, int level, int total, int tendered,
                              int rightChange)
{
    Records::Attempt attempt;
    attempt.child = child;
    attempt.lesson = lesson;
    attempt.level = level;
    attempt.total = total;
    attempt.tendered = tendered;
    attempt.rightChange = rightChange;
    m_attempt = attempt;
    m_checks = 0;
    m_timer.start();
}

void AttemptRecorder::handedOver(int yen)
{
    if (m_attempt)
        m_attempt->tendered = yen;
}

void AttemptRecorder::laid(int yen)
{
    if (m_attempt && m_checks == 0)
        m_attempt->laidOut.append(yen);
}

void AttemptRecorder::tookBack(int yen)
{
    if (!m_attempt || m_checks > 0)
        return;
    // The piece taken back is the last of its kind laid: what stays is what the child meant to lay.
    const qsizetype at = m_attempt->laidOut.lastIndexOf(yen);
    // With 100, 10, 100 laid, taking back 100 leaves 100, 10. A piece that was not laid gives -1
    // and changes nothing.
    if (at >= 0)
        m_attempt->laidOut.removeAt(at);
}

void AttemptRecorder::checked(bool right)
{
    if (!m_attempt)
        return;
    // Counted before the answer is looked at: wrong, then right, gives 2 tries. Even a wrong check
    // closes the list of pieces.
    ++m_checks;
    if (!right)
        return;
    m_attempt->tries = m_checks;
    save();
}

void AttemptRecorder::answerShown()
{
    if (!m_attempt)
        return;
    m_attempt->tries = 0;
    m_attempt->answerShown = true;
    save();
}

void AttemptRecorder::forget()
{
    m_attempt.reset();
    m_checks = 0;
}

void AttemptRecorder::save()
{
    // Copied first, because forget() empties m_attempt. The timer runs on, so elapsed() still
    // counts from started().
    Records::Attempt attempt = *m_attempt;
    forget();
    attempt.when = m_clock();
    attempt.durationMs = m_timer.elapsed();
    m_lastSave = AttemptSaver::save(m_folder, attempt);
}

std::optional<Refusal> AttemptRecorder::lastFailure() const
{
    // 0 means nothing has been handed over, so there is nothing to wait for.
    return m_lastSave ? AttemptSaver::wait(m_lastSave) : std::nullopt;
}
