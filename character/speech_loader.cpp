/*
 * Picks candidate paths for the speech library, opens it and calls its entry function, then keeps
 * the outcome, module or failure, for the rest of the process.
 */
#include "speech_loader.h"

#include "character_log.h"
#include "program_module.h"

#include <optional>

namespace {

constexpr const char* kFileName = "libpipora-speech.so";

QStringList candidates()
{
    const QString chosen = qEnvironmentVariable("PIPORA_SPEECH_MODULE");
    // A variable set to an empty string counts as unset.
    if (!chosen.isEmpty())
        return {chosen};
    QStringList files = ProgramModule::installed(kFileName);
#ifdef PIPORA_SPEECH_MODULE_IN_BUILD
    files << QStringLiteral(PIPORA_SPEECH_MODULE_IN_BUILD);
#endif
    return files;
}

SpeechModule* load()
{
    QStringList failures;
    if (const auto entries = ProgramModule::open(candidates(), {PIPORA_SPEECH_MODULE_ENTRY}, failures))
        return reinterpret_cast<SpeechModuleEntry>(entries->at(0))();
    qCWarning(lcCharacter).noquote() << "speech module not loaded; the character stays silent:"
                                     << failures.join(QStringLiteral("; "));
    return nullptr;
}

// Has three states: no value before the first attempt, nullptr after a failed one, otherwise the
// module.
std::optional<SpeechModule*>& loaded()
{
    // Process-wide: the library is opened once and never unloaded; a failure is logged once, not retried.
    static std::optional<SpeechModule*> module;
    return module;
}

} // namespace

SpeechModule* speechModule()
{
    if (!loaded())
        loaded() = load();
    return *loaded();
}

bool speechModuleLoaded()
{
    // Never triggers a load; has_value() alone would also be true after a failed attempt, hence
    // the second test.
    return loaded().has_value() && *loaded();
}
