#pragma once

// The process's one audio output for speech: a PulseAudio stream through PulseAudio's simple API, or, with
// no sound server, ALSA's default device. A thread of its own opens it, writes the samples in small steps and
// learns from the server how far they have played; other threads only hand over clips, read that count and
// are told when a clip is over. A clip is a SpeechStream: its samples are played as the synthesis makes
// them, so the first are heard while the rest is still being made. Nothing of Qt Multimedia is needed.
//
// One clip plays at a time: the output plays the clip it was handed last and stops the one it is told to;
// which clip is wanted is its callers' business. Each clip handed over is told back, on the writer thread,
// once it is over: played to its last sample, or given up (the output failed, another clip took the
// output, or it was stopped). With no output the clip is refused at once, and AudioPlayer plays it on the
// clock.
//
// While nothing plays nothing wakes: the writer waits for a clip, and the PulseAudio stream is corked
// between clips and asks the server for its timing only while it is written to.

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

class SpeechStream;

class PcmOutput
{
public:
    // How a clip's turn at the output ended.
    struct End
    {
        quint64 clip = 0;
        // Played to its last sample; false: given up (failed, replaced or stopped).
        bool playedWhole = false;
        // How much of it had been played, in microseconds.
        qint64 playedUs = 0;
    };
    // Called once per clip, on the writer thread (or on the thread that replaced or stopped a clip not yet
    // begun); it must only hand the news on, and never call back into the output.
    using EndReport = std::function<void(const End&)>;

    // The output, its thread started and the device being opened at the first call.
    static PcmOutput& instance();

    // Whether the output can take clips: open, or still opening (false once opening has failed; a later
    // clip tries again now and then).
    bool available() const;

    // Plays `stream` from now, each sample as soon as it is made, replacing any clip still playing; returns
    // the clip's number, or 0 (and `onEnd` is never called) when there is no output. Any thread may call it.
    quint64 play(std::shared_ptr<const SpeechStream> stream, EndReport onEnd = {});
    // Stops clip `clip` if it is still playing or waiting to, and drops what the device still holds of it.
    void stop(quint64 clip);

    // How much of clip `clip` has been played, in microseconds: 0 while it waits for the device; -1 once
    // it can no longer be played (the output failed, another clip took it, or it was stopped).
    qint64 playedUs(quint64 clip) const;

    ~PcmOutput();
    PcmOutput(const PcmOutput&) = delete;
    PcmOutput& operator=(const PcmOutput&) = delete;

private:
    PcmOutput();
    struct Private;
    Private* d;
};
