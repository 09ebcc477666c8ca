#pragma once

// The process's one audio output for speech: a PulseAudio stream through PulseAudio's simple API, or, with
// no sound server, ALSA's default device. It is opened once, by a thread of its own that writes the samples
// in small steps and learns from the server how far they have played; other threads only hand over clips
// and read that count. A clip is a SpeechStream: its samples are played as the synthesis makes them, so the
// first are heard while the rest is still being made. Nothing of Qt Multimedia is needed.
//
// One clip plays at a time: a new clip replaces the one playing (whose count then reports that it was
// taken). With no output the clip is refused at once, and AudioPlayer plays it on the clock.

#include <QtGlobal>

#include <cstdint>
#include <memory>

class SpeechStream;

class PcmOutput
{
public:
    // The output, its thread started and the device being opened at the first call.
    static PcmOutput& instance();

    // Whether the output can take clips: open, or still opening (false once opening has failed; a later
    // clip tries again now and then).
    bool available() const;

    // Plays `stream` from now, each sample as soon as it is made, replacing any clip still playing; returns
    // the clip's number, or 0 when there is no output. Any thread may call it.
    quint64 play(std::shared_ptr<const SpeechStream> stream);
    // Stops clip `clip` (if it is still the one playing) and drops what the device still holds of it.
    void stop(quint64 clip);

    // How much of clip `clip` has been played, in microseconds; -1 once the clip can no longer be played
    // (the output failed or another clip took it).
    qint64 playedUs(quint64 clip) const;

    ~PcmOutput();
    PcmOutput(const PcmOutput&) = delete;
    PcmOutput& operator=(const PcmOutput&) = delete;

private:
    PcmOutput();
    struct Private;
    Private* d;
};
