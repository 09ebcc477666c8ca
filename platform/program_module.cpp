/*
 * Finds a module file relative to the running executable, then loads the first candidate library
 * that offers every requested entry point.
 */
#include "program_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace ProgramModule {

QStringList installed(const char* fileName)
{
    if (!QCoreApplication::instance())
        return {};
    // The ".." is folded away as text: a program in /usr/bin gets /usr/lib/pipora/ plus the file
    // name.
    return {QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/pipora/") +
                            QLatin1String(fileName))};
}

std::optional<QList<QFunctionPointer>> open(const QStringList& files, const QList<const char*>& symbols,
                                            QStringList& failures)
{
    for (const QString& file : files) {
        QLibrary library(file);
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        QList<QFunctionPointer> found;
        for (const char* symbol : symbols) {
            const QFunctionPointer entry = library.resolve(symbol);
            if (!entry) {
                failures << file + QStringLiteral(": no entry ") + QLatin1String(symbol);
                break;
            }
            found << entry;
        }
        // A missing symbol ends the loop early, so a shorter list marks the file as unusable; it
        // is unloaded before the next candidate is tried.
        if (found.size() == symbols.size())
            return found; // QLibrary does not unload on destruction
        library.unload();
    }
    return std::nullopt;
}

} // namespace ProgramModule
