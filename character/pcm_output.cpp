#include "pcm_output.h"

#include "speech_log.h"
#include "speech_stream.h"

#include <alsa/asoundlib.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// One open device: PulseAudio's simple API or ALSA. All calls come from the writer thread.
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
        const pa_sample_spec format{PA_SAMPLE_S16LE, uint32_t(rate), 1};
        const uint32_t step = uint32_t(rate * kStepMs / 1000 * 2);
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        attr.tlength = uint32_t(rate * kBufferMs / 1000 * 2);
        attr.prebuf = step; // playing starts with the first step, not once the buffer is full
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        int error = 0;
        m_pulse = pa_simple_new(nullptr, "pipora", PA_STREAM_PLAYBACK, nullptr, "speech", &format, nullptr,
                                &attr, &error);
        if (m_pulse)
            return true;
        why = QStringLiteral("PulseAudio: %1").arg(QString::fromLocal8Bit(pa_strerror(error)));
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
        if (m_pulse)
            pa_simple_free(m_pulse);
        if (m_alsa) {
            snd_pcm_close(m_alsa);
            snd_config_update_free_global();
        }
        m_pulse = nullptr;
        m_alsa = nullptr;
    }

    // Writes `count` samples, waiting while the device is full; false when the device failed.
    bool write(const qint16* samples, size_t count)
    {
        if (m_pulse) {
            int error = 0;
            return pa_simple_write(m_pulse, samples, count * sizeof(qint16), &error) == 0;
        }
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
        if (m_pulse) {
            int error = 0;
            const pa_usec_t latency = pa_simple_get_latency(m_pulse, &error);
            return latency == pa_usec_t(-1) ? -1 : qint64(latency);
        }
        snd_pcm_sframes_t frames = 0;
        if (snd_pcm_delay(m_alsa, &frames) < 0)
            return -1;
        return qint64(std::max<snd_pcm_sframes_t>(0, frames)) * 1000000 / m_rate;
    }

    // Drops what the device holds and not yet played.
    void flush()
    {
        if (m_pulse) {
            int error = 0;
            pa_simple_flush(m_pulse, &error);
        } else if (m_alsa) {
            snd_pcm_drop(m_alsa);
            snd_pcm_prepare(m_alsa);
        }
    }

private:
    pa_simple* m_pulse = nullptr;
    snd_pcm_t* m_alsa = nullptr;
    int m_rate = 0;
};

} // namespace

struct PcmOutput::Private
{
    std::thread writer;
    mutable std::mutex mutex;
    std::condition_variable wake;
    // Guarded by `mutex`.
    std::shared_ptr<const SpeechStream> pending;
    std::atomic<bool> quit{false};
    // The newest clip handed over and the newest stop asked for; the writer drops a clip as soon as either
    // moves past it.
    std::atomic<quint64> newest{0};
    std::atomic<quint64> stopped{0};
    // The clip being written and how much of it has played (-1: it cannot be played).
    std::atomic<quint64> playing{0};
    std::atomic<qint64> played{0};
    // 1: open or opening; 0: could not be opened.
    std::atomic<int> usable{1};
    std::chrono::steady_clock::time_point failedAt;

    void run();
    void playClip(Device& device, quint64 clip, const SpeechStream& stream);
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

quint64 PcmOutput::play(std::shared_ptr<const SpeechStream> stream)
{
    if (!stream || !available())
        return 0;
    quint64 clip = 0;
    {
        std::lock_guard lock(d->mutex);
        d->usable = 1;
        d->pending = std::move(stream);
        clip = d->newest.load() + 1;
        d->newest = clip;
    }
    d->wake.notify_all();
    return clip;
}

void PcmOutput::stop(quint64 clip)
{
    quint64 seen = d->stopped.load();
    while (seen < clip && !d->stopped.compare_exchange_weak(seen, clip)) {
    }
}

qint64 PcmOutput::playedUs(quint64 clip) const
{
    if (clip != d->newest.load())
        return -1; // another clip took the output
    if (d->playing.load() != clip)
        return d->usable.load() ? 0 : -1; // not started yet, or the output failed
    return d->played.load();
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
    tryOpen(48000);
    quint64 done = 0;
    for (;;) {
        std::shared_ptr<const SpeechStream> stream;
        quint64 clip = 0;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return quit || newest.load() != done; });
            if (quit)
                return;
            clip = newest.load();
            stream = std::move(pending);
        }
        done = clip;
        if (!stream)
            continue;
        const int rate = stream->sampleRate();
        if ((!device.isOpen() || device.rate() != rate) && !tryOpen(rate))
            continue;
        playClip(device, clip, *stream);
    }
}

void PcmOutput::Private::playClip(Device& device, quint64 clip, const SpeechStream& stream)
{
    played = 0;
    playing = clip;
    const int rate = stream.sampleRate();
    const size_t step = size_t(rate * kStepMs / 1000);
    const qint64 clipUs = stream.sampleCount() * 1000000 / rate;
    std::vector<qint16> buffer(step, 0);
    const std::vector<qint16> silence(step, 0);
    qint64 writtenUs = 0;
    qint64 at = 0;
    // The clip as it is made, then silence until the clip's last sample has played: the silence carries the
    // clip's end through the device's buffers and keeps the count going (an output that runs dry stops
    // counting).
    while (newest.load() == clip && stopped.load() < clip && !quit.load()) {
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
            played = -1;
            usable = 0;
            std::lock_guard lock(mutex);
            failedAt = std::chrono::steady_clock::now() - kRetryAfter; // the next clip tries again at once
            return;
        }
        at += inClip ? qint64(count) : 0;
        writtenUs += qint64(count) * 1000000 / rate;
        const qint64 latency = device.latencyUs();
        const qint64 now = std::clamp<qint64>(latency < 0 ? 0 : writtenUs - latency, 0, clipUs);
        played = std::max<qint64>(played.load(), now);
        if (played.load() >= clipUs)
            break;
    }
    // Whatever is left in the device is silence, or a clip that was stopped or replaced.
    device.flush();
}
