#pragma once

// Forced into every C file of Open JTalk's front end and of hts_engine (cmake/open_jtalk.cmake): what they
// print on standard error (warnings about a pronunciation, the engine's errors) goes to the program's log
// category pipora.speech instead, one line per message; anything they print elsewhere is printed as before.

#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

int pipora_speech_fprintf(FILE* stream, const char* format, ...);
int pipora_speech_vfprintf(FILE* stream, const char* format, va_list args);

#ifdef __cplusplus
}

// Logs what is left of a message without its line's end; called after each step of the speech engine.
void flushOpenJTalkLog();
#endif

#ifndef PIPORA_SPEECH_LOG_DEFINITIONS
#define fprintf pipora_speech_fprintf
#define vfprintf pipora_speech_vfprintf
#endif
