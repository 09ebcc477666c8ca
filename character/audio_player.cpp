#include "audio_player.h"

#include "speech_log.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>

namespace {

// How long past its length a heard clip may take before the clock ends it (device start-up, buffering),
// and how long the output may then go on without playing any further before the clip is ended anyway.
constexpr int kDeviceGraceMs = 1500;
// How often the output is asked how far it has played.
constexpr int kPlayedPollMs = 10;
// Silence handed to the output after each clip and never heard: the clip ends (and the output is stopped)
// as soon as its own last sample has played. It carries the clip's end through the output's buffers like
// any other part of the clip, so the output keeps counting what it has played past the clip's end rather
// than running dry at it.
constexpr int kTailSilenceMs = 500;

} // namespace

std::vector<float> loudnessEnvelope(const SpeechAudio& audio, int windowMs)
{
    std::vector<float> envelope;
    if (audio.samples.empty() || audio.sampleRate <= 0 || windowMs <= 0)
        return envelope;
    const size_t window = std::max<size_t>(1, size_t(audio.sampleRate) * size_t(windowMs) / 1000);
    envelope.reserve(audio.samples.size() / window + 1);
    for (size_t begin = 0; begin < audio.samples.size(); begin += window) {
        const size_t end = std::min(audio.samples.size(), begin + window);
        double sum = 0;
        for (size_t i = begin; i < end; ++i)
            sum += double(audio.samples[i]) * audio.samples[i];
        envelope.push_back(float(std::sqrt(sum / double(end - begin))));
    }
    const float loudest = *std::max_element(envelope.begin(), envelope.end());
    for (float& v : envelope)
        v = loudest > 0 ? v / loudest : 0.0f;
    return envelope;
}

AudioPlayer::AudioPlayer(QObject* parent) : QObject(parent)
{
    m_endTimer.setSingleShot(true);
    connect(&m_endTimer, &QTimer::timeout, this, &AudioPlayer::endByClock);
    m_playedPoll.setInterval(kPlayedPollMs);
    connect(&m_playedPoll, &QTimer::timeout, this, &AudioPlayer::finishWhenPlayed);
}

AudioPlayer::AudioPlayer(const QAudioDevice& device, QObject* parent) : AudioPlayer(parent)
{
    setDevice(device);
}

void AudioPlayer::setDevice(const QAudioDevice& device)
{
    m_useDefaultDevice = false;
    m_device = device;
}

void AudioPlayer::warmUp()
{
    QMediaDevices::defaultAudioOutput();
}

AudioPlayer::~AudioPlayer()
{
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        delete m_sink;
    }
}

void AudioPlayer::play(const SpeechAudio& audio)
{
    stop();
    ++m_clip;
    m_durationMs = audio.durationMs();
    m_sampleCount = qint64(audio.samples.size());
    m_sampleRate = audio.sampleRate;
    m_playedAtLastCheck = 0;
    m_envelope = loudnessEnvelope(audio, kEnvelopeWindowMs);
    m_pcm = QByteArray(reinterpret_cast<const char*>(audio.samples.data()),
                       qsizetype(audio.samples.size() * sizeof(qint16)));
    m_pcm.append(qsizetype(audio.sampleRate) * kTailSilenceMs / 1000 * qsizetype(sizeof(qint16)), '\0');
    m_playing = true;
    m_clock.start();
    if (!audio.isEmpty())
        startSink(m_useDefaultDevice ? QMediaDevices::defaultAudioOutput() : m_device, audio.sampleRate);
    m_endTimer.start(int(m_durationMs) + (m_sink ? kDeviceGraceMs : 0));
    Q_EMIT started();
}

void AudioPlayer::startSink(const QAudioDevice& device, int sampleRate)
{
    static bool loggedNoDevice = false;
    if (device.isNull()) {
        if (!std::exchange(loggedNoDevice, true))
            qCInfo(lcSpeech) << "no audio output device; speech plays silently";
        return;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    static bool loggedFormat = false;
    if (!device.isFormatSupported(format)) {
        if (!std::exchange(loggedFormat, true))
            qCWarning(lcSpeech) << "audio output" << device.description() << "cannot play" << sampleRate
                                << "Hz mono; speech plays silently";
        return;
    }
    m_sink = new QAudioSink(device, format, this);
    auto* buffer = new QBuffer(m_sink);
    buffer->setData(m_pcm);
    buffer->open(QIODevice::ReadOnly);
    // The sink reports from inside its own machinery, so it is never dropped from within its signal.
    const quint64 clip = m_clip;
    connect(m_sink, &QAudioSink::stateChanged, this, [this, clip](QAudio::State state) {
        if (clip != m_clip || !m_sink)
            return;
        // Idle only means that the output has taken every sample; the clip ends when they have played.
        if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
            // The device went away: the rest of the clip plays on the clock.
            qCWarning(lcSpeech) << "audio output failed:" << m_sink->error();
            m_playedPoll.stop();
            m_endTimer.start(int(std::max<qint64>(0, m_durationMs - m_clock.elapsed())));
            QTimer::singleShot(0, this, [this, clip] {
                if (clip == m_clip)
                    dropSink();
            });
        }
    });
    m_sink->start(buffer);
    m_playedPoll.start();
}

void AudioPlayer::dropSink()
{
    if (!m_sink)
        return;
    QAudioSink* sink = m_sink;
    m_sink = nullptr;
    sink->disconnect(this);
    sink->stop();
    sink->deleteLater();
}

qint64 AudioPlayer::clipUs() const
{
    return m_sampleRate > 0 ? m_sampleCount * 1000000 / m_sampleRate : 0;
}

qint64 AudioPlayer::playedUs() const
{
    return m_sink ? std::min(m_sink->processedUSecs(), clipUs()) : 0;
}

void AudioPlayer::finishWhenPlayed()
{
    // The silent tail keeps the output's count going past the clip's end.
    if (!m_sink || playedUs() >= clipUs())
        finish();
}

void AudioPlayer::endByClock()
{
    if (m_sink) {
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
    m_playedPoll.stop();
    dropSink();
    m_playing = false;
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
    if (m_sink)
        return playedUs() / 1000;
    return std::min(m_clock.elapsed(), m_durationMs);
}

float AudioPlayer::level() const
{
    if (!m_playing || m_envelope.empty())
        return 0.0f;
    const size_t index = size_t(positionMs() / kEnvelopeWindowMs);
    return index < m_envelope.size() ? m_envelope[index] : 0.0f;
}
