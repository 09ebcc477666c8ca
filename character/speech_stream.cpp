/*
 * Buffers one clip's samples between a producer and its readers, and keeps a loudness value for
 * each fixed-length window of them. append() and finish() change the shared vectors under m_mutex,
 * measure the windows that are now complete, then wake any read() that is waiting. finish() must
 * follow the last append(), because it lets a short final window be measured.
 */
#include "speech_stream.h"

#include <algorithm>
#include <cmath>

// At 16000 samples a second a window is 320 samples; the minimum of 1 keeps level() from dividing
// by zero at tiny rates.
SpeechStream::SpeechStream(int sampleRate, qint64 sampleCount)
    : m_rate(std::max(1, sampleRate)), m_count(std::max<qint64>(0, sampleCount)),
      m_window(std::max<size_t>(1, size_t(m_rate) * kWindowMs / 1000))
{
    m_samples.reserve(size_t(m_count));
}

std::shared_ptr<SpeechStream> SpeechStream::whole(const SpeechAudio& audio)
{
    auto stream = std::make_shared<SpeechStream>(audio.sampleRate, qint64(audio.samples.size()));
    stream->append(audio.samples.data(), audio.samples.size());
    stream->finish();
    return stream;
}

void SpeechStream::append(const qint16* samples, size_t count)
{
    {
        std::lock_guard lock(m_mutex);
        // Cannot wrap below zero, since each append is capped to this room.
        const size_t room = size_t(m_count) - m_samples.size();
        m_samples.insert(m_samples.end(), samples, samples + std::min(count, room));
        closeWindowsLocked();
    }
    m_more.notify_all();
}

void SpeechStream::finish()
{
    {
        std::lock_guard lock(m_mutex);
        // Set before closing windows, or the short last one would be left unmeasured.
        m_finished = true;
        closeWindowsLocked();
    }
    m_more.notify_all();
}

void SpeechStream::closeWindowsLocked()
{
    // Every whole window, and at the end the last part of one.
    for (;;) {
        const size_t begin = m_windows.size() * m_window;
        const size_t end = std::min(begin + m_window, m_samples.size());
        if (begin >= m_samples.size() || (end - begin < m_window && !m_finished))
            return;
        double sum = 0;
        for (size_t i = begin; i < end; ++i)
            sum += double(m_samples[i]) * m_samples[i];
        const float rms = float(std::sqrt(sum / double(end - begin)));
        m_windows.push_back(rms);
        m_loudest = std::max(m_loudest, rms);
    }
}

qint64 SpeechStream::available() const
{
    std::lock_guard lock(m_mutex);
    return qint64(m_samples.size());
}

size_t SpeechStream::read(qint64 from, qint16* out, size_t max, std::chrono::milliseconds wait) const
{
    if (from < 0 || from >= m_count || max == 0)
        return 0;
    std::unique_lock lock(m_mutex);
    // finish() also ends the wait, so a reader past the last sample made doesn't sit out its
    // timeout.
    m_more.wait_for(lock, wait, [&] { return qint64(m_samples.size()) > from || m_finished; });
    const size_t at = size_t(from);
    if (at < m_samples.size()) {
        const size_t count = std::min(max, m_samples.size() - at);
        std::copy_n(m_samples.data() + at, count, out);
        return count;
    }
    if (!m_finished)
        return 0;
    // Given up short of its length: the rest is silence.
    const size_t count = std::min(max, size_t(m_count - from));
    std::fill_n(out, count, qint16(0));
    return count;
}

float SpeechStream::level(qint64 at) const
{
    std::lock_guard lock(m_mutex);
    if (at < 0 || m_loudest <= 0)
        return 0.0f;
    // With 320-sample windows, sample 700 falls in window 2.
    const size_t index = size_t(at) / m_window;
    return index < m_windows.size() ? m_windows[index] / m_loudest : 0.0f;
}
