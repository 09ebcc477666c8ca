#include "start_up_pages.h"

#include "mapped_files.h"

namespace StartUpPages {

namespace {

// Libraries whose code starting up runs and drawing the windows does not: the catalogue (SQLite, Qt SQL and
// its driver), the font configuration (fontconfig and the XML parser it reads it with), printing and SVG
// (linked, not used yet), ICU's tables, and D-Bus with the largest of what libsystemd brings. They run again
// later only now and then: a registration saved, a receipt printed. Each library released costs a flush of
// every processor's address cache, so the small ones (under 100 kB resident) stay.
bool onlyStartUpRuns(QByteArrayView fileName)
{
    // clang-format off
    static const char* const names[] = {
        "libsqlite3.", "libQt6Sql.", "libqsqlite.",                           // the catalogue
        "libfontconfig.", "libexpat.",                                        // the font configuration
        "libQt6PrintSupport.", "libQt6Svg.", "libicu",                        // linked, not drawn with
        "libQt6DBus.", "libdbus-1.", "libsystemd.", "libgcrypt.",             // D-Bus, what it brings
    };
    // clang-format on
    for (const char* name : names)
        if (fileName.startsWith(name))
            return true;
    return false;
}

} // namespace

void handBack()
{
    MappedFiles::releaseLibraries([](QByteArrayView fileName) {
        return onlyStartUpRuns(fileName) ? MappedFiles::Segments::All : MappedFiles::Segments::None;
    });
}

} // namespace StartUpPages
