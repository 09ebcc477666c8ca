#pragma once

// AttemptRecorder: follows one counted change (or one lesson task) from the moment the child starts until it
// is right or the answer is shown, and then saves it as an attempt of the chosen child
// (RecordsStore::record).
//
// The screen tells it what happens (started, a piece laid or taken back, a check, the answer shown); it
// keeps the pieces of the first try in the order they were laid, counts the tries and the time. A save
// that fails never reaches the child: the screen goes on as before and the failure is written to the log,
// once a run, so that a full disk does not fill the log as well.
//
// The level saved with the attempt is the one the task was made for when the screen says so; otherwise the
// level the register's menu shows for the lesson, for whoever plays (LessonLevels: the child's own, or the
// shop's with the guest).

#include "records_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <optional>

class AttemptRecorder
{
public:
    // The lesson id of the till's own counting.
    static inline const QString CountingLesson = Records::CountLesson;
    // The clock: the time an attempt is saved with (the tests give one of their own).
    using Clock = std::function<QDateTime()>;

    explicit AttemptRecorder(QDir shopFolder, Clock clock = {});

    // The child starts counting `rightChange` for `total` with `tendered` handed over. An attempt under way
    // is dropped (another total, クリア). It is saved for the child chosen then, at the menu's level.
    void started(int total, int tendered, int rightChange);
    // A task of `lesson` begun by `child` (Records::Guest: nobody chosen) at `level`: the attempt is hers,
    // at that level, whoever is chosen when it is saved. `rightChange` is what was right (see Attempt).
    void started(const QString& lesson, qint64 child, int level, int total, int tendered, int rightChange);
    // The money handed over, where it is known only as the attempt goes on (the child pays from her wallet).
    void handedOver(int yen);
    // A piece into the tray, or one back out; only the first try's pieces are kept.
    void laid(int yen);
    void tookBack(int yen);
    // できた: the tray checked. Right saves the attempt.
    void checked(bool right);
    // こたえ: the answer shown saves the attempt as never right.
    void answerShown();
    // The attempt under way, if any, is dropped without saving.
    void forget();

    bool underway() const { return m_attempt.has_value(); }
    // The last save's refusal, for the tests: empty after a save that worked.
    const std::optional<Refusal>& lastFailure() const { return m_lastFailure; }

private:
    void save();
    int menuLevel(const RecordsStore& store, qint64 child, const QString& lesson) const;

    QDir m_folder;
    Clock m_clock;
    std::optional<Records::Attempt> m_attempt;
    bool m_taskOfChild = false; // the attempt's child and level were given when it started
    QElapsedTimer m_timer;
    int m_checks = 0;
    std::optional<Refusal> m_lastFailure;
};
