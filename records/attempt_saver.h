#pragma once

// AttemptSaver: saves the children's attempts on a thread of its own, so that the child's screen never
// waits for the disk. A save with the rollback journal syncs the disk four times (the journal, its folder,
// its header, the file); a sync is a fraction of a millisecond on an idle disk but can take tens of
// milliseconds while another program writes to the same disk, which the screen would stand still for.
//
// Saves are made one at a time in the order they were handed over, each in a transaction of its own with
// a store opened for it (RecordsStore::record), so crash safety is the store's: a program killed while
// saving loses at most the attempts not yet saved, which are the one being saved and, on a disk slow
// enough that a second one was handed over meanwhile, that one; never the file nor the attempts before.
// The process's saver outlives every screen: the attempts handed over are saved before the program ends
// (when the application object goes, or at exit without one).
//
// The child chosen on the register is kept the same way (choose), in the same line as the attempts: an
// attempt handed over after a choice is saved after it, and a choice is never made to wait behind the
// disk by the screens either. A kill right after the press loses at most that choice, never the file.
//
// A save that fails is written to the log once a run, for the attempts and once for the choices (a disk
// that refuses one save refuses the next ones too), and told to whoever waits for it.

#include "records_store.h"

#include <QDir>

#include <optional>

namespace AttemptSaver {

// Hands `attempt` over to be saved in the shop's file in `folder` and returns at once; the answer is the
// number of this save, for wait().
quint64 save(const QDir& folder, const Records::Attempt& attempt);

// Hands over keeping `child` (Records::Guest: nobody) as the one chosen in the shop's file in `folder`
// (RecordsStore::choose) and returns at once; the answer is the number of this save, as save()'s.
quint64 choose(const QDir& folder, qint64 child);

// The last child handed over to be kept as chosen in `folder` while the file does not have her yet (the
// file's own choice is older then), or nothing.
std::optional<qint64> pendingChoice(const QDir& folder);

// Waits until save number `number` (and every one before it) is done and answers its refusal, nothing
// when it was saved. For the tests and the benchmark: the screens never wait.
std::optional<Refusal> wait(quint64 number);
// Waits until everything handed over so far is saved.
void waitForAll();

// How long the saving thread took for the attempts' saves so far (choices are left out), in milliseconds
// each, oldest first; for the benchmark, which reports it beside the screen's own time.
QList<double> saveTimes();

} // namespace AttemptSaver
