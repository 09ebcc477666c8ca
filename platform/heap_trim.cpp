/*
 * A request sets a flag in shared state and queues a zero timer, whose callback clears the flag
 * and calls the current trimmer.
 */
#include "heap_trim.h"

#include <QCoreApplication>
#include <QTimer>

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapTrim {

namespace {

void trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

struct State
{
    Trimmer trimmer = trimHeap;
    bool pending = false;
};

State& state()
{
    static State one;
    return one;
}

} // namespace

void soon()
{
    State& s = state();
    if (s.pending || !QCoreApplication::instance())
        return;
    s.pending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        State& now = state();
        // Cleared before the call, so a request made by the trimmer itself queues another trim
        // instead of being dropped.
        now.pending = false;
        if (now.trimmer)
            now.trimmer();
    });
}

Trimmer setTrimmer(Trimmer trimmer)
{
    return std::exchange(state().trimmer, std::move(trimmer));
}

} // namespace HeapTrim
