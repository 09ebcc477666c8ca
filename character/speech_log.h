#pragma once

#include <QLoggingCategory>

// Degradations of speech (no speech data, no dictionary, no audio device): for developers, never the child.
Q_DECLARE_LOGGING_CATEGORY(lcSpeech)
