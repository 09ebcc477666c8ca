#include "mapped_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Linux: the process's mappings are read from /proc and its loaded objects from the dynamic loader. Elsewhere
// nothing is released.
#if defined(__linux__)
#define PIPORA_MAPPED_FILES 1
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#else
#define PIPORA_MAPPED_FILES 0
#endif

namespace MappedFiles {

#if PIPORA_MAPPED_FILES

int releaseReadOnly(const std::function<bool(QByteArrayView path)>& matches)
{
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return 0;
    int released = 0;
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, maps) > 0) {
        // start-end perms offset dev inode path
        unsigned long start = 0, end = 0, inode = 0;
        char perms[5] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %4s %*s %*s %lu %n", &start, &end, perms, &inode, &pathAt) < 4)
            continue;
        if (inode == 0 || perms[0] != 'r' || perms[1] != '-' || perms[2] != '-' || line[pathAt] != '/')
            continue;
        QByteArrayView path(line + pathAt);
        if (path.endsWith('\n'))
            path.chop(1);
        if (!matches(path))
            continue;
        if (madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0)
            ++released;
    }
    std::free(line);
    std::fclose(maps);
    return released;
}

namespace {

// True when the object's dynamic section asks the loader to write into its code (text relocations): then
// its read-only pages are the loader's copies, not the file's, and must stay.
bool hasTextRelocations(const dl_phdr_info& object)
{
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object.dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC)
            continue;
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + header.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                return true;
        }
    }
    return false;
}

} // namespace

int releaseLibraries(const std::function<Segments(QByteArrayView fileName)>& which)
{
    struct Walk
    {
        const std::function<Segments(QByteArrayView)>& which;
        int released = 0;
    } walk{which};
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
            auto& walk = *static_cast<Walk*>(data);
            const QByteArrayView name(object->dlpi_name ? object->dlpi_name : "");
            const Segments segments = walk.which(name.sliced(name.lastIndexOf('/') + 1));
            // The kernel's own page of code (the vDSO) is not a file's.
            if (segments == Segments::None || name.startsWith("linux-vdso") ||
                name.startsWith("linux-gate") || hasTextRelocations(*object))
                return 0;
            const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
            const uintptr_t base = object->dlpi_addr;
            // What the loader writes: the writable segments and the range it relocates and then makes
            // read-only, each widened to whole pages. None of it is ever released.
            std::vector<std::pair<uintptr_t, uintptr_t>> written;
            for (int i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = object->dlpi_phdr[i];
                if (header.p_type == PT_GNU_RELRO || (header.p_type == PT_LOAD && (header.p_flags & PF_W)))
                    written.emplace_back((base + header.p_vaddr) & ~(page - 1),
                                         (base + header.p_vaddr + header.p_memsz + page - 1) & ~(page - 1));
            }
            auto touchesWritten = [&written](uintptr_t from, uintptr_t to) {
                for (const auto& [wFrom, wTo] : written)
                    if (from < wTo && wFrom < to)
                        return true;
                return false;
            };
            // The segments to release, each narrowed to the whole pages inside it; neighbours joined across
            // the page between them when that page is no writable one, so that one call (and one flush of
            // every processor's address cache) serves them all.
            std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
            for (int i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = object->dlpi_phdr[i];
                if (header.p_type != PT_LOAD || (header.p_flags & PF_W))
                    continue;
                if (segments == Segments::Data && (header.p_flags & PF_X))
                    continue;
                const uintptr_t from = (base + header.p_vaddr + page - 1) & ~(page - 1);
                const uintptr_t to = (base + header.p_vaddr + header.p_filesz) & ~(page - 1);
                if (to <= from || touchesWritten(from, to))
                    continue;
                if (!ranges.empty() && from >= ranges.back().second && from - ranges.back().second <= page &&
                    !touchesWritten(ranges.back().second, from))
                    ranges.back().second = to;
                else
                    ranges.emplace_back(from, to);
            }
            for (const auto& [from, to] : ranges)
                if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0)
                    ++walk.released;
            return 0;
        },
        &walk);
    return walk.released;
}

#else

int releaseReadOnly(const std::function<bool(QByteArrayView path)>&)
{
    return 0;
}

int releaseLibraries(const std::function<Segments(QByteArrayView fileName)>&)
{
    return 0;
}

#endif

int releaseAllLibraries()
{
    return releaseLibraries([](QByteArrayView) { return Segments::All; });
}

bool isFontFile(QByteArrayView path)
{
    for (const char* suffix : {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".TTF", ".OTF", ".TTC"})
        if (path.endsWith(suffix))
            return true;
    return false;
}

} // namespace MappedFiles
