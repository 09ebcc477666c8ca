#pragma once

// Resident pages of files that the process maps only to read them: fonts (FreeType), MeCab's dictionary and
// the libraries' code and constants.
//
// Reading one byte of a mapped file makes the kernel map the 64 kB around it that the page cache already
// holds, so a few hundred glyphs or dictionary entries scattered over a large file leave megabytes of it
// counted in the process's resident memory, long after they were read. Those pages are clean copies of the
// file: handing them back costs nothing but a fault the next time one is read, when the page cache gives it
// back again. Nothing is lost: only mappings that can never have been written (no write permission, no
// execute permission, backed by a file) are released.

#include <QByteArrayView>

#include <functional>

namespace MappedFiles {

// Releases the resident pages of every read-only file mapping whose file path `matches`. Returns how many
// mappings were released. `matches` names data files that the process only ever reads (never a library:
// the dynamic loader writes relocations into pages it then makes read-only).
int releaseReadOnly(const std::function<bool(QByteArrayView path)>& matches);

// The same for the libraries the process has loaded: the pages of their code and of their read-only data
// (symbol and relocation tables, constants) are clean copies of the library's file, and the kernel maps them
// 64 kB at a time too. The tables are read once, when the library is loaded; much of the code runs only
// while the program starts. Only segments the loader never writes are released: not the writable ones (nor
// the relocated data they hold once made read-only), and nothing of a library with text relocations.
enum class Segments
{
    None, // keep every page of this library
    Data, // release its read-only data, keep its code
    All,  // release its code and read-only data
};
// Releases, in every loaded library (and the program itself), the segments that `which` names for its file
// name ("libQt6Sql.so.6"). Returns how many ranges were released (a library's neighbouring segments go
// as one).
int releaseLibraries(const std::function<Segments(QByteArrayView fileName)>& which);
// Every library's code and read-only data.
int releaseAllLibraries();

// A font file by its name: TrueType, OpenType, their collections, Type 1.
bool isFontFile(QByteArrayView path);

} // namespace MappedFiles
