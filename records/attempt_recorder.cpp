#include "attempt_recorder.h"

#include "lesson_levels.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(recordsLog, "pipora.records")

} // namespace

AttemptRecorder::AttemptRecorder(QDir shopFolder, Clock clock)
    : m_folder(std::move(shopFolder)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTimeUtc(); };
}

void AttemptRecorder::started(int total, int tendered, int rightChange)
{
    started(CountingLesson, Records::Guest, 0, total, tendered, rightChange);
    m_taskOfChild = false;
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
    m_taskOfChild = true;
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
    if (at >= 0)
        m_attempt->laidOut.removeAt(at);
}

void AttemptRecorder::checked(bool right)
{
    if (!m_attempt)
        return;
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

int AttemptRecorder::menuLevel(const RecordsStore& store, qint64 child, const QString& lesson) const
{
    // A lesson of the menu: its level as the menu shows it. Another id: the child's level as kept, if any.
    if (const std::optional<LessonLevels::Lesson> menu = LessonLevels::lessonOf(lesson)) {
        const Outcome<LessonLevels::Levels> levels = LessonLevels::of(m_folder, child);
        return levels ? levels->at(std::size_t(*menu)) : 0;
    }
    const Outcome<int> level = store.level(child, lesson);
    return level ? *level : 0;
}

void AttemptRecorder::save()
{
    Records::Attempt attempt = *m_attempt;
    const bool taskOfChild = m_taskOfChild;
    forget();
    attempt.when = m_clock();
    attempt.durationMs = m_timer.elapsed();

    RecordsStore store;
    Outcome<void> saved = store.open(m_folder);
    if (saved) {
        if (!taskOfChild) {
            const Outcome<qint64> child = store.chosenChild();
            attempt.child = child ? *child : Records::Guest;
            attempt.level = menuLevel(store, attempt.child, attempt.lesson);
        }
        saved = store.record(attempt);
    }
    if (saved) {
        m_lastFailure.reset();
        return;
    }
    m_lastFailure = saved.refusal();
    // Once a run: a disk that refuses one save refuses the next ones too.
    static bool logged = false;
    if (!logged) {
        logged = true;
        qCWarning(recordsLog).noquote() << "an attempt could not be saved:" << saved.refusal().message;
    }
}
