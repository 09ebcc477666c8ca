#pragma once

#include "speech_engine.h"

#include <QByteArray>

// `audio` as the bytes of a RIFF/WAVE file: PCM, 16-bit, mono, little-endian.
QByteArray wavFile(const SpeechAudio& audio);
