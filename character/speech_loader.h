#pragma once

#include "voice.h"

// Finds and loads the speech module (libpipora-speech.so) at its first call: the file named by the
// environment variable PIPORA_SPEECH_MODULE when it is set (and nothing else), otherwise lib/pipora/ beside
// the program's bin/ (installed, or the build tree's own lib/pipora), otherwise the module this build made.
// Returns nullptr, and logs it once, when the module cannot be loaded: the character then shows its balloon
// and stays silent.
SpeechModule* speechModule();

// Whether speechModule() has already loaded the module.
bool speechModuleLoaded();
