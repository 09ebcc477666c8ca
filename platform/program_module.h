#pragma once

// The program's own modules: shared libraries of this project opened at run time (the speech module, the
// report's charts), so that what only some screens need is not mapped at every start.

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace ProgramModule {

// Where the module file `fileName` is installed: lib/pipora/ beside the program's bin/ (nothing before the
// application object exists).
QStringList installed(const char* fileName);

// Opens the first of `files` that loads and exports every one of `symbols`, and answers their addresses in
// that order; nothing when none does, with why each file failed added to `failures`. The library stays
// loaded for the rest of the process.
std::optional<QList<QFunctionPointer>> open(const QStringList& files, const QList<const char*>& symbols,
                                            QStringList& failures);

} // namespace ProgramModule
