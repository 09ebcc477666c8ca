#pragma once

// AttemptRecorder: follows one counted change (or one lesson task) from the moment the child starts until it
// is right or the answer is shown, and then hands it over to be saved as an attempt of her child
// (AttemptSaver, which saves it on a thread of its own: the child's screen never waits for the disk).
//
// The screen tells it what happens (started, a piece laid or taken back, a check, the answer shown); it
// keeps the pieces of the first try in the order they were laid, counts the tries and the time. A save
// that fails never reaches the child: the screen goes on as before and the failure is written to the log,
// once a run, so that a full disk does not fill the log as well.
//
// The child and the level are the screen's when the task starts: the child chosen on the register and the
// level the register's menu shows for the lesson (or the one the task was made for), which the screens
// hold without reading the shop's file.

#include "records_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <optional>

class AttemptRecorder
{
public:
    // The clock: the time an attempt is saved with (the tests give one of their own).
    using Clock = std::function<QDateTime()>;

    explicit AttemptRecorder(QDir shopFolder, Clock clock = {});

    // A task of `lesson` begun by `child` (Records::Guest: nobody chosen) at `level`: the attempt is hers,
    // at that level, whoever is chosen when it is saved. The child counts `rightChange` for `total` with
    // `tendered` handed over (see Attempt for what is right when she pays). An attempt under way is dropped
    // (another total, クリア).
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
    // The last save's refusal, for the tests: empty after a save that worked. Waits for the save to be
    // done, as the screens never do.
    std::optional<Refusal> lastFailure() const;

private:
    void save();

    QDir m_folder;
    Clock m_clock;
    std::optional<Records::Attempt> m_attempt;
    QElapsedTimer m_timer;
    int m_checks = 0;
    quint64 m_lastSave = 0; // AttemptSaver's number of the last save handed over, 0 before any
};
