#pragma once

// The time the character paces itself by: how long a step has played, when the balloon goes, when the next
// frame of the pop-up is drawn. The program runs on the real clock; the character's tests run on a clock of
// their own that they move on by hand (FakePacingClock in character_testing), so the queue, the cut at a
// break, the linger and the turn between characters are checked to the millisecond without waiting.
//
// Calls are made from the event loop of the thread that made them (the user-interface thread), never from
// inside callAfter().

#include <QtGlobal>

#include <functional>

class PacingClock
{
public:
    virtual ~PacingClock() = default;

    // Milliseconds on a steady clock.
    virtual qint64 nowMs() const = 0;
    // Calls `call` once, `ms` from now (0: as soon as the event loop runs), unless cancel() comes first.
    // Returns its number, never 0.
    virtual int callAfter(int ms, std::function<void()> call) = 0;
    // Forgets a call not yet made; 0 and calls already made are ignored.
    virtual void cancel(int id) = 0;

    // The real clock, a steady clock with the event loop's timers.
    static PacingClock& real();
};
