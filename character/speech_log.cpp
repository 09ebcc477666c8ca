/*
 * Defines the logging category under which speech messages are filed.
 */
#include "speech_log.h"

Q_LOGGING_CATEGORY(lcSpeech, "pipora.speech")
