#pragma once

// The process's one audio output for speech: a PulseAudio stream through PulseAudio's simple API, or, with
// no sound server, ALSA's default device. It is opened once, by a thread of its own that writes the samples
// in small steps and learns from the server how far they have played; the user-interface thread only hands
// over clips and reads that count. Nothing of Qt Multimedia is needed.
//
// One clip plays at a time: a new clip replaces the one playing (whose count then reports that it was
// taken). With no output the clip is refused at once, and AudioPlayer plays it on the clock.

#include <QtGlobal>

#include <cstdint>
#include <vector>

class PcmOutput
{
public:
    // The output, its thread started and the device being opened at the first call.
    static PcmOutput& instance();

    // Whether the output can take clips: open, or still opening (false once opening has failed; a later
    // clip tries again now and then).
    bool available() const;

    // Plays mono 16-bit `samples` at `sampleRate` from now, replacing any clip still playing; returns the
    // clip's number, or 0 when there is no output.
    quint64 play(std::vector<qint16> samples, int sampleRate);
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
