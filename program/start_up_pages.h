#pragma once

// The pages that starting up leaves resident and the first paint does not need.
//
// By the time the start-up windows are built, the process has mapped the code of everything that started
// it: the catalogue's database engine, fontconfig reading its configuration, the image plugins' index, D-Bus,
// and the symbol and relocation tables of every library, read once by the loader. The kernel maps each of
// them 64 kB around every page touched. Handing them back before the windows are drawn keeps the start-up's
// peak to what drawing needs; whatever runs again later finds its pages in the page cache (mapped_files.h).

namespace StartUpPages {

// Releases the code of the libraries only start-up uses, the read-only data of every library, and the
// font files' pages. Call it once the start-up windows are built, before they are first drawn.
void handBack();

} // namespace StartUpPages
