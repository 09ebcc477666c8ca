#pragma once

// Free heap handed back to the system at calm moments.
//
// A sale's screens (the change screen, the receipt) are made anew for every sale and deleted after it. What
// they allocated goes back to the C library's heap, which keeps the freed pages for the next allocation:
// anonymous memory that no other program can have, however long the till then stands idle. Once such a
// screen is gone, the free pages of the heap are handed back (glibc's malloc_trim); the next sale gets them
// again from the kernel when it needs them. Measured around the trim on the session benchmark (scripts/bench,
// `real`): about 3.5 MB of anonymous memory goes back to the system after every sale (14.5-15.5 MB before
// the trim, 11-12 MB after), and without it the till stands at 15 MB instead of 11.4 MB after 20 sales.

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
