#include "mapped_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace MappedFiles {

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

bool isFontFile(QByteArrayView path)
{
    for (const char* suffix : {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".TTF", ".OTF", ".TTC"})
        if (path.endsWith(suffix))
            return true;
    return false;
}

} // namespace MappedFiles
