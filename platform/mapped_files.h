#pragma once

// Resident pages of files that the process maps only to read them: fonts (FreeType) and MeCab's dictionary.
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

// A font file by its name: TrueType, OpenType, their collections, Type 1.
bool isFontFile(QByteArrayView path);

} // namespace MappedFiles
