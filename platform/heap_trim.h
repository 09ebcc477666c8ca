#pragma once

// Free heap handed back to the system at calm moments.
//
// A sale's screens (the change screen, the receipt) are made anew for every sale and deleted after it. What
// they allocated goes back to the C library's heap, which keeps the freed pages for the next allocation:
// anonymous memory that no other program can have, however long the till then stands idle. Once such a
// screen is gone, the free pages of the heap are handed back (glibc's malloc_trim); the next sale gets them
// again from the kernel when it needs them.

#include <functional>

namespace HeapTrim {

// Hands the heap's free pages back once control is back in the event loop (so after whatever is being
// destroyed now is gone). Requests made before that happens are served by one trim.
void soon();

// What a trim does: malloc_trim(0) where the C library has it. Tests replace it to see when trims happen;
// returns the one replaced.
using Trimmer = std::function<void()>;
Trimmer setTrimmer(Trimmer trimmer);

} // namespace HeapTrim
