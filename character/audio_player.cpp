#include "audio_player.h"

#include "speech_log.h"

#include <algorithm>

namespace {

// How long past its length a heard clip may take before the clock ends it (device start-up, buffering),
// and how long the output may then go on without playing any further before the clip is ended anyway.
constexpr int kDeviceGraceMs = 1500;

} // namespace

AudioPlayer::AudioPlayer(QObject* parent) : QObject(parent)
{
    m_endTimer.setSingleShot(true);
    connect(&m_endTimer, &QTimer::timeout, this, &AudioPlayer::endByClock);
    m_guard->player = this;
}

AudioPlayer::AudioPlayer(Output output, QObject* parent) : AudioPlayer(parent)
{
    setOutput(output);
}

AudioPlayer::~AudioPlayer()
{
    {
        // From here on the output's reports find nobody; any already handed over die with this object.
        std::lock_guard lock(m_guard->mutex);
        m_guard->player = nullptr;
    }
    stop();
}

PcmOutput::EndReport AudioPlayer::endReport() const
{
    return [guard = m_guard](const PcmOutput::End& end) {
        std::lock_guard lock(guard->mutex);
        if (AudioPlayer* player = guard->player)
            QMetaObject::invokeMethod(
                player, [player, end] { player->outputEnded(end); }, Qt::QueuedConnection);
    };
}

void AudioPlayer::setOutput(Output output)
{
    m_output = output;
}

void AudioPlayer::warmUp()
{
    PcmOutput::instance();
}

void AudioPlayer::play(const SpeechAudio& audio)
{
    play(SpeechStream::whole(audio));
}

void AudioPlayer::play(std::shared_ptr<const SpeechStream> stream, std::optional<quint64> outputClip)
{
    stop();
    if (!stream)
        stream = std::make_shared<SpeechStream>(48000, 0);
    m_stream = stream;
    m_durationMs = stream->durationMs();
    m_sampleCount = stream->sampleCount();
    m_sampleRate = stream->sampleRate();
    m_playedAtLastCheck = 0;
    m_playing = true;
    m_clock.start();
    if (outputClip)
        m_outputClip = *outputClip;
    else if (m_sampleCount > 0 && m_output == Output::Default)
        m_outputClip = PcmOutput::instance().play(stream, endReport());
    m_endTimer.start(int(m_durationMs) + (m_outputClip ? kDeviceGraceMs : 0));
    // Handed over by another thread, the clip may have been given up already, its end told before this.
    if (m_outputClip && PcmOutput::instance().playedUs(m_outputClip) < 0)
        continueOnClock();
    Q_EMIT started();
}

void AudioPlayer::continueOnClock()
{
    PcmOutput::instance().stop(m_outputClip);
    m_outputClip = 0;
    m_endTimer.start(int(std::max<qint64>(0, m_durationMs - m_clock.elapsed())));
}

qint64 AudioPlayer::clipUs() const
{
    return m_sampleRate > 0 ? m_sampleCount * 1000000 / m_sampleRate : 0;
}

qint64 AudioPlayer::playedUs() const
{
    return m_outputClip
               ? std::min(std::max<qint64>(0, PcmOutput::instance().playedUs(m_outputClip)), clipUs())
               : 0;
}

void AudioPlayer::outputEnded(const PcmOutput::End& end)
{
    // A clip this player has already stopped or replaced, or one it took over after it had ended.
    if (!m_playing || end.clip != m_outputClip)
        return;
    if (end.playedWhole)
        finish();
    else
        continueOnClock();
}

void AudioPlayer::endByClock()
{
    if (m_outputClip) {
        const qint64 played = playedUs();
        if (played < clipUs() && played > m_playedAtLastCheck) {
            // Late (a slow start, a busy server), but still playing: give it more time.
            m_playedAtLastCheck = played;
            m_endTimer.start(kDeviceGraceMs);
            return;
        }
        if (played < clipUs())
            qCWarning(lcSpeech) << "audio output stopped playing at" << played / 1000 << "ms of"
                                << m_durationMs << "ms; the clip is ended";
    }
    finish();
}

void AudioPlayer::stop()
{
    m_endTimer.stop();
    if (m_outputClip)
        PcmOutput::instance().stop(m_outputClip);
    m_outputClip = 0;
    m_playing = false;
    // A clip's samples (up to half a megabyte for the longest phrase) are not kept once it is over.
    m_stream.reset();
}

void AudioPlayer::finish()
{
    if (!m_playing)
        return;
    stop();
    Q_EMIT finished();
}

qint64 AudioPlayer::positionMs() const
{
    if (!m_playing)
        return 0;
    // Heard: where the output has got to; silent: the clock.
    if (m_outputClip)
        return playedUs() / 1000;
    return std::min(m_clock.elapsed(), m_durationMs);
}

float AudioPlayer::level() const
{
    if (!m_playing || !m_stream)
        return 0.0f;
    return m_stream->level(positionMs() * m_sampleRate / 1000);
}
