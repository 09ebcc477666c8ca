#include "pcm_output.h"

#include "speech_log.h"
#include "speech_stream.h"

#include <alsa/asoundlib.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// The samples go out in steps this long; between steps the writer looks for a newer clip or a stop.
constexpr int kStepMs = 10;
// How much the device may hold ahead of what plays: the delay from a clip's hand-over to its first sound.
constexpr int kBufferMs = 40;
// After the output could not be opened, how long before a clip tries again.
constexpr auto kRetryAfter = std::chrono::seconds(5);
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// A playback stream on the sound server, through libpulse's threaded main loop. Not the simple API: that
// one asks the server for the stream's timing every second or so for as long as the stream is open, which
// wakes an idle till for nothing. Here the timing is asked for only after a write, and between clips the
// stream is corked, so that while nothing plays nothing is sent either way. All calls come from the
// writer thread; libpulse's own thread runs the callbacks.
class PulseStream
{
public:
    ~PulseStream() { close(); }

    // Connects to the default server and opens a stream at `rate` Hz mono; false (and `why`) otherwise.
    bool open(int rate, QString& why)
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop) {
            why = QStringLiteral("no main loop");
            return false;
        }
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "pipora");
        if (!m_context) {
            why = QStringLiteral("no context");
            close();
            return false;
        }
        pa_context_set_state_callback(m_context, &PulseStream::signal, this);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 ||
            pa_threaded_mainloop_start(m_loop) < 0) {
            why = QString::fromLocal8Bit(pa_strerror(pa_context_errno(m_context)));
            close();
            return false;
        }
        pa_threaded_mainloop_lock(m_loop);
        const bool ready = openStream(rate);
        if (!ready)
            why = QString::fromLocal8Bit(pa_strerror(pa_context_errno(m_context)));
        pa_threaded_mainloop_unlock(m_loop);
        if (!ready)
            close();
        return ready;
    }

    void close()
    {
        if (m_loop)
            pa_threaded_mainloop_stop(m_loop);
        if (m_stream) {
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_threaded_mainloop_free(m_loop);
        m_stream = nullptr;
        m_context = nullptr;
        m_loop = nullptr;
        m_corked = false;
    }

    // Writes `bytes`, waiting while the server's buffer is full; false when the stream failed.
    bool write(const void* data, size_t bytes)
    {
        pa_threaded_mainloop_lock(m_loop);
        const bool starting = std::exchange(m_corked, false);
        bool ok = !starting || finish(pa_stream_cork(m_stream, 0, &PulseStream::done, this));
        const char* at = static_cast<const char*>(data);
        while (ok && bytes > 0) {
            ok = pa_stream_get_state(m_stream) == PA_STREAM_READY;
            const size_t room = ok ? pa_stream_writable_size(m_stream) : 0;
            if (ok && room == 0) {
                pa_threaded_mainloop_wait(m_loop);
                continue;
            }
            const size_t part = std::min(room, bytes);
            ok = ok && pa_stream_write(m_stream, at, part, nullptr, 0, PA_SEEK_RELATIVE) == 0;
            at += part;
            bytes -= part;
        }
        // A clip starts at once, not when the sink next wakes by itself: a null sink that has had nothing to
        // play renders two seconds at a time and would hold the first clip on a new stream that long.
        if (ok && starting)
            finish(pa_stream_trigger(m_stream, &PulseStream::done, this));
        pa_threaded_mainloop_unlock(m_loop);
        return ok;
    }

    // Asks the server: its timing is asked for here, after a write, and never while nothing is written.
    qint64 latencyUs()
    {
        pa_threaded_mainloop_lock(m_loop);
        finish(pa_stream_update_timing_info(m_stream, &PulseStream::done, this));
        pa_usec_t latency = 0;
        int negative = 0;
        const bool known = pa_stream_get_latency(m_stream, &latency, &negative) == 0;
        pa_threaded_mainloop_unlock(m_loop);
        return !known ? -1 : negative ? 0 : qint64(latency);
    }

    // Drops what the server holds and not yet played, and corks the stream until the next write.
    void pause()
    {
        pa_threaded_mainloop_lock(m_loop);
        finish(pa_stream_flush(m_stream, &PulseStream::done, this));
        m_corked = finish(pa_stream_cork(m_stream, 1, &PulseStream::done, this));
        pa_threaded_mainloop_unlock(m_loop);
    }

private:
    static void signal(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->m_loop, 0);
    }
    static void signalStream(pa_stream*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->m_loop, 0);
    }
    static void signalWritable(pa_stream*, size_t, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->m_loop, 0);
    }
    static void done(pa_stream*, int, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseStream*>(self)->m_loop, 0);
    }

    // Waits (the loop locked) until `operation` has been answered; false if it could not be sent.
    bool finish(pa_operation* operation)
    {
        if (!operation)
            return false;
        while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
        pa_operation_unref(operation);
        return true;
    }

    // With the loop locked: waits for the context, then opens the stream and waits for it.
    bool openStream(int rate)
    {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY)
                break;
            if (!PA_CONTEXT_IS_GOOD(state))
                return false;
            pa_threaded_mainloop_wait(m_loop);
        }
        const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(rate), 1};
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(rate * kBufferMs / 1000 * 2);
        // Playing starts with the first step, not once the buffer is full.
        attr.prebuf = uint32_t(rate * kStepMs / 1000 * 2);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        m_stream = pa_stream_new(m_context, "speech", &format, nullptr);
        if (!m_stream)
            return false;
        pa_stream_set_state_callback(m_stream, &PulseStream::signalStream, this);
        pa_stream_set_write_callback(m_stream, &PulseStream::signalWritable, this);
        // Corked until the first clip, as between clips: each clip starts the same way, by uncorking.
        const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY |
                                             PA_STREAM_START_CORKED);
        m_corked = true;
        if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
            return false;
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(m_stream);
            // Ready once the server's first timing has come: the first clip's position is known from its
            // first write.
            if (state == PA_STREAM_READY)
                return finish(pa_stream_update_timing_info(m_stream, &PulseStream::done, this));
            if (!PA_STREAM_IS_GOOD(state))
                return false;
            pa_threaded_mainloop_wait(m_loop);
        }
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_corked = false;
};

// One open device: a PulseAudio stream or ALSA. All calls come from the writer thread.
class Device
{
public:
    ~Device() { close(); }

    bool isOpen() const { return m_pulse || m_alsa; }
    int rate() const { return m_rate; }

    // Opens at `rate` Hz mono; false (and `why` says why) when neither a sound server nor ALSA answers.
    bool open(int rate, QString& why)
    {
        close();
        m_rate = rate;
        auto pulse = std::make_unique<PulseStream>();
        if (pulse->open(rate, why)) {
            m_pulse = std::move(pulse);
            return true;
        }
        why = QStringLiteral("PulseAudio: %1").arg(why);
        // ALSA prints every step of a failed search for a device on standard error; the one log line below
        // says it all.
        snd_lib_error_set_handler(&quietAlsa);
        int status = snd_pcm_open(&m_alsa, "default", SND_PCM_STREAM_PLAYBACK, 0);
        if (status >= 0)
            status = snd_pcm_set_params(m_alsa, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                        unsigned(rate), 1, kBufferMs * 1000);
        if (status >= 0)
            return true;
        why += QStringLiteral("; ALSA: %1").arg(QString::fromLocal8Bit(snd_strerror(status)));
        close();
        // ALSA keeps its parsed configuration for the process otherwise.
        snd_config_update_free_global();
        return false;
    }

    void close()
    {
        m_pulse.reset();
        if (m_alsa) {
            snd_pcm_close(m_alsa);
            snd_config_update_free_global();
        }
        m_alsa = nullptr;
    }

    // Writes `count` samples, waiting while the device is full; false when the device failed.
    bool write(const qint16* samples, size_t count)
    {
        if (m_pulse)
            return m_pulse->write(samples, count * sizeof(qint16));
        while (count > 0) {
            snd_pcm_sframes_t done = snd_pcm_writei(m_alsa, samples, count);
            if (done < 0 && snd_pcm_recover(m_alsa, int(done), 1) < 0)
                return false;
            if (done > 0) {
                samples += done;
                count -= size_t(done);
            }
        }
        return true;
    }

    // How long until a sample written now is heard, in microseconds (-1 if the device cannot tell).
    qint64 latencyUs()
    {
        if (m_pulse)
            return m_pulse->latencyUs();
        snd_pcm_sframes_t frames = 0;
        if (snd_pcm_delay(m_alsa, &frames) < 0)
            return -1;
        return qint64(std::max<snd_pcm_sframes_t>(0, frames)) * 1000000 / m_rate;
    }

    // Drops what the device holds and not yet played; the device then stays quiet until the next write.
    void flush()
    {
        if (m_pulse) {
            m_pulse->pause();
        } else if (m_alsa) {
            snd_pcm_drop(m_alsa);
            snd_pcm_prepare(m_alsa);
        }
    }

private:
    std::unique_ptr<PulseStream> m_pulse;
    snd_pcm_t* m_alsa = nullptr;
    int m_rate = 0;
};

} // namespace

struct PcmOutput::Private
{
    struct Clip
    {
        quint64 number = 0;
        std::shared_ptr<const SpeechStream> stream;
        EndReport onEnd;
    };

    std::thread writer;
    mutable std::mutex mutex;
    std::condition_variable wake;
    // Guarded by `mutex`: the clip handed over and not yet begun; the clip the output is to play (0: none;
    // the writer gives up its clip as soon as this is another); the numbers handed out.
    std::optional<Clip> pending;
    quint64 wanted = 0;
    quint64 lastNumber = 0;
    bool quit = false;
    // The clip being written and how much of it has played (-1: it was given up).
    std::atomic<quint64> playing{0};
    std::atomic<qint64> played{0};
    // 1: open or opening; 0: could not be opened.
    std::atomic<int> usable{1};
    std::chrono::steady_clock::time_point failedAt;

    static void report(const Clip& clip, bool playedWhole, qint64 playedUs)
    {
        if (clip.onEnd)
            clip.onEnd({clip.number, playedWhole, playedUs});
    }
    bool isWanted(quint64 clip) const
    {
        std::lock_guard lock(mutex);
        return wanted == clip && !quit;
    }
    void run();
    // Plays `clip` until its last sample has played or it is given up; returns whether it played whole.
    bool playClip(Device& device, const Clip& clip);
};

PcmOutput& PcmOutput::instance()
{
    // Process-wide: one stream on the device, on which the clips of every character replace each other.
    static PcmOutput output;
    return output;
}

PcmOutput::PcmOutput() : d(new Private)
{
    d->writer = std::thread([this] { d->run(); });
}

PcmOutput::~PcmOutput()
{
    {
        std::lock_guard lock(d->mutex);
        d->quit = true;
    }
    d->wake.notify_all();
    d->writer.join();
    delete d;
}

bool PcmOutput::available() const
{
    if (d->usable.load())
        return true;
    std::lock_guard lock(d->mutex);
    return std::chrono::steady_clock::now() - d->failedAt >= kRetryAfter;
}

quint64 PcmOutput::play(std::shared_ptr<const SpeechStream> stream, EndReport onEnd)
{
    if (!stream || !available())
        return 0;
    std::optional<Private::Clip> replaced;
    quint64 clip = 0;
    {
        std::lock_guard lock(d->mutex);
        d->usable = 1;
        clip = ++d->lastNumber;
        replaced = std::exchange(d->pending, Private::Clip{clip, std::move(stream), std::move(onEnd)});
        d->wanted = clip;
    }
    d->wake.notify_all();
    if (replaced)
        Private::report(*replaced, false, 0);
    return clip;
}

void PcmOutput::stop(quint64 clip)
{
    std::optional<Private::Clip> dropped;
    {
        std::lock_guard lock(d->mutex);
        if (clip == 0 || d->wanted != clip)
            return;
        d->wanted = 0;
        if (d->pending && d->pending->number == clip)
            dropped = std::exchange(d->pending, std::nullopt);
    }
    // The writer sees that its clip is no longer wanted at its next step (10 ms at most) and tells itself.
    if (dropped)
        Private::report(*dropped, false, 0);
}

qint64 PcmOutput::playedUs(quint64 clip) const
{
    std::lock_guard lock(d->mutex);
    if (d->pending && d->pending->number == clip)
        return 0; // not begun yet
    if (d->playing.load() == clip)
        return d->played.load();
    return -1;
}

void PcmOutput::Private::run()
{
    Device device;
    // Said once until an output opens again, however often a clip tries.
    bool toldNoOutput = false;
    auto tryOpen = [&](int rate) {
        QString why;
        if (device.open(rate, why)) {
            toldNoOutput = false;
            usable = 1;
            return true;
        }
        if (!std::exchange(toldNoOutput, true))
            qCInfo(lcSpeech).noquote() << "no audio output (" + why + "); speech plays silently";
        std::lock_guard lock(mutex);
        usable = 0;
        failedAt = std::chrono::steady_clock::now();
        return false;
    };
    // Opened at once, at the rate of the voice (Mei: 48 kHz); a clip at another rate opens it again.
    int rate = 48000;
    tryOpen(rate);
    for (;;) {
        std::optional<Clip> clip;
        {
            std::unique_lock lock(mutex);
            // Nothing to play: the stream is corked and nothing wakes this thread or the server's client.
            wake.wait(lock, [&] { return quit || pending; });
            if (quit)
                return;
            clip = std::exchange(pending, std::nullopt);
            playing = clip->number;
            played = 0;
        }
        rate = clip->stream->sampleRate();
        if ((!device.isOpen() || device.rate() != rate) && !tryOpen(rate)) {
            played = -1;
            report(*clip, false, 0);
            continue;
        }
        const bool whole = playClip(device, *clip);
        const qint64 playedUs = played.load();
        if (!whole)
            played = -1;
        report(*clip, whole, std::max<qint64>(0, playedUs));
    }
}

bool PcmOutput::Private::playClip(Device& device, const Clip& clip)
{
    const SpeechStream& stream = *clip.stream;
    const int rate = stream.sampleRate();
    const size_t step = size_t(rate * kStepMs / 1000);
    const qint64 clipUs = stream.sampleCount() * 1000000 / rate;
    std::vector<qint16> buffer(step, 0);
    const std::vector<qint16> silence(step, 0);
    qint64 writtenUs = 0;
    qint64 at = 0;
    bool whole = clipUs == 0;
    // The clip as it is made, then silence until the clip's last sample has played: the silence carries the
    // clip's end through the device's buffers and keeps the count going (an output that runs dry stops
    // counting).
    while (!whole && isWanted(clip.number)) {
        const bool inClip = at < stream.sampleCount();
        size_t count = step;
        if (inClip) {
            // The synthesis runs far ahead of playing; a wait here is a busy machine's.
            count = stream.read(at, buffer.data(), step, std::chrono::milliseconds(kStepMs));
            if (count == 0)
                continue;
        }
        if (!device.write(inClip ? buffer.data() : silence.data(), count)) {
            qCWarning(lcSpeech) << "audio output failed; the rest of the clip plays silently";
            device.close();
            usable = 0;
            std::lock_guard lock(mutex);
            failedAt = std::chrono::steady_clock::now() - kRetryAfter; // the next clip tries again at once
            return false;
        }
        at += inClip ? qint64(count) : 0;
        writtenUs += qint64(count) * 1000000 / rate;
        const qint64 latency = device.latencyUs();
        const qint64 now = std::clamp<qint64>(latency < 0 ? 0 : writtenUs - latency, 0, clipUs);
        played = std::max<qint64>(played.load(), now);
        whole = played.load() >= clipUs;
    }
    // Whatever is left in the device is silence, or a clip that was stopped or replaced.
    device.flush();
    return whole;
}
