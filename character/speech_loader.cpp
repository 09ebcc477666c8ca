/*
 * Finds the first speech library that both loads and has the entry function, and remembers the
 * outcome for the whole process. speechModule() runs load() on its first call, which walks
 * candidates() in order. The optional behind loaded() has three states: empty before any attempt,
 * null after a failed one, otherwise the module.
 */
#include "speech_loader.h"

#include "character_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <optional>

namespace {

constexpr const char* kFileName = "libpipora-speech.so";

QStringList candidates()
{
    const QString chosen = qEnvironmentVariable("PIPORA_SPEECH_MODULE");
    if (!chosen.isEmpty())
        return {chosen};
    QStringList files;
    if (QCoreApplication::instance())
        files << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/pipora/") +
                                 QLatin1String(kFileName));
#ifdef PIPORA_SPEECH_MODULE_IN_BUILD
    files << QStringLiteral(PIPORA_SPEECH_MODULE_IN_BUILD);
#endif
    return files;
}

SpeechModule* load()
{
    QStringList failures;
    for (const QString& file : candidates()) {
        QLibrary library(file);
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        const auto entry = reinterpret_cast<SpeechModuleEntry>(library.resolve(PIPORA_SPEECH_MODULE_ENTRY));
        if (!entry) {
            failures << file + QStringLiteral(": no entry ") + QLatin1String(PIPORA_SPEECH_MODULE_ENTRY);
            // The file loaded but is not a usable module, so it is released before the next
            // candidate is tried.
            library.unload();
            continue;
        }
        // The module stays loaded for the rest of the process (QLibrary does not unload on destruction).
        return entry();
    }
    qCWarning(lcCharacter).noquote() << "speech module not loaded; the character stays silent:"
                                     << failures.join(QStringLiteral("; "));
    return nullptr;
}

std::optional<SpeechModule*>& loaded()
{
    // Process-wide: the library is opened once and never unloaded; a failure is logged once, not retried.
    static std::optional<SpeechModule*> module;
    return module;
}

} // namespace

SpeechModule* speechModule()
{
    // Tests whether an attempt was made, not whether it succeeded, so a stored null also prevents
    // another one.
    if (!loaded())
        loaded() = load();
    return *loaded();
}

// Only looks at the stored outcome and never starts loading.
bool speechModuleLoaded()
{
    return loaded().has_value() && *loaded();
}
