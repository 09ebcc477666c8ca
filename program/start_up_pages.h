#pragma once

// The pages that starting up leaves resident and the first paint does not need.
//
// By the time the start-up windows are built, the process has mapped the code of everything that started
// it: the catalogue's database engine, fontconfig reading its configuration, the image plugins, D-Bus. The
// kernel maps 64 kB of it around every page touched. Handing those libraries back before the windows are
// drawn keeps the start-up's peak to what drawing adds to what the windows need; whatever runs again later
// finds its pages in the page cache (mapped_files.h). The rest (the libraries that draw, the fonts) waits
// until after the first paint: the paint would only map most of it again, and the start-up would pay for it.

namespace StartUpPages {

// Releases the code and read-only data of the libraries only start-up uses. Call it once the start-up
// windows are built, before they are first drawn.
void handBack();

} // namespace StartUpPages
