// The audio player on a real PulseAudio server: every clip is heard to its last sample.
//
// The test starts a PulseAudio server of its own (PulseSink: a null sink at the clips' own rate, so what
// the sink plays can be recorded from its monitor sample for sample), in a runtime folder of its own, so it
// neither needs nor disturbs any other server on the machine, and stops it at the end. Each clip is
// recorded from the sink's monitor while the player plays it; the sound recorded must be as long as the
// sound in the clip. A player that stops its output as soon as the output has taken the last sample
// loses what the server still holds, a tenth of a second and more. Speech is played as the character plays
// it, streamed while a thread still vocodes it, and must be heard whole with the voice's own pitch.

#include "audio_player.h"
#include "pulse_sink.h"
#include "speech_engine.h"
#include "speech_stream.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <thread>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(SpeechAudio)

namespace {

constexpr int kRate = 48000;
// A sample louder than this is sound; the clips' quiet ends stay below it in both the clip and the
// recording alike.
constexpr int kThreshold = 200;
// How far the recorded sound's length may differ from the clip's: a few output periods. A cut end is
// ten times as long.
constexpr int kToleranceMs = 25;

// The length of the sound in `samples`, in samples: from the first to the last sample louder than
// kThreshold, leaving out every run of exact silence of 10 ms or more (an output that runs dry plays
// such silence, and the clip's own pauses are left out the same way on both sides).
qint64 soundLength(const std::vector<qint16>& samples)
{
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < qsizetype(samples.size()); ++i) {
        if (std::abs(int(samples[size_t(i)])) > kThreshold) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return 0;
    qint64 length = last - first + 1;
    qsizetype zeros = 0;
    for (qsizetype i = first; i <= last + 1; ++i) {
        if (i <= last && samples[size_t(i)] == 0) {
            ++zeros;
            continue;
        }
        if (zeros >= kRate / 100)
            length -= zeros;
        zeros = 0;
    }
    return length;
}

// The median pitch of the voiced parts of `samples`, in Hz (0: none voiced): for each 40 ms frame loud
// enough to be voice, the lag between 80 and 600 Hz at which the frame best matches itself, kept when the
// match is strong.
double medianPitchHz(const std::vector<qint16>& samples)
{
    const size_t frame = kRate / 25;
    const size_t minLag = kRate / 600;
    const size_t maxLag = kRate / 80;
    std::vector<double> pitches;
    for (size_t begin = 0; begin + frame + maxLag < samples.size(); begin += frame / 2) {
        double energy = 0;
        for (size_t i = begin; i < begin + frame; ++i)
            energy += double(samples[i]) * samples[i];
        if (energy / double(frame) < 1000.0 * 1000.0)
            continue;
        double best = 0;
        size_t bestLag = 0;
        for (size_t lag = minLag; lag <= maxLag; ++lag) {
            double cross = 0;
            double shifted = 0;
            for (size_t i = begin; i < begin + frame; ++i) {
                cross += double(samples[i]) * samples[i + lag];
                shifted += double(samples[i + lag]) * samples[i + lag];
            }
            const double match = cross / std::sqrt(energy * shifted + 1);
            if (match > best) {
                best = match;
                bestLag = lag;
            }
        }
        if (best > 0.6 && bestLag > 0)
            pitches.push_back(double(kRate) / double(bestLag));
    }
    if (pitches.empty())
        return 0;
    std::nth_element(pitches.begin(), pitches.begin() + qsizetype(pitches.size() / 2), pitches.end());
    return pitches[pitches.size() / 2];
}

// A clip whose very last samples are loud: a 440 Hz tone that stops dead.
SpeechAudio toneThatEndsLoud(int ms)
{
    SpeechAudio audio;
    audio.sampleRate = kRate;
    const int count = kRate * ms / 1000;
    for (int i = 0; i < count; ++i)
        audio.samples.push_back(qint16(12000 * std::sin(2 * std::numbers::pi * 440 * i / kRate)));
    audio.samples.back() = 12000;
    return audio;
}

} // namespace

class TestAudioOutputPulse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void clipIsHeardToItsEnd_data();
    void clipIsHeardToItsEnd();
    void clipsOneAfterAnother();
    void clipTakenByAnotherPlayerEndsOnTheClock();
    void playerGoneBeforeItsClipEnds();

private:
    // The samples the sink played since startRecording(), once they have all reached the recorder.
    std::vector<qint16> stopRecording();
    // Plays `audio` to its end on the server's sink; false if it never finished.
    bool play(AudioPlayer& player, const SpeechAudio& audio);
    // Plays `text` to its end as the character does: streamed while another thread vocodes it; `made`
    // is the clip that was made.
    bool playStreamed(AudioPlayer& player, const QString& text, SpeechAudio& made);

    PulseSink m_sink;
    std::unique_ptr<SpeechEngine> m_engine;
};

void TestAudioOutputPulse::initTestCase()
{
    if (const QString missing = m_sink.start(kRate); !missing.isEmpty())
        QSKIP(qPrintable(missing));

    // Before the audio output opens: it connects once, to this server, and plays on its default sink.
    qputenv("PULSE_SERVER", m_sink.server().toUtf8());
    QProcess defaultSink;
    defaultSink.start(QStandardPaths::findExecutable(u"pactl"_s),
                      {u"--server="_s + m_sink.server(), u"get-default-sink"_s});
    QVERIFY(defaultSink.waitForFinished(5000));
    QCOMPARE(QString::fromUtf8(defaultSink.readAllStandardOutput().trimmed()), PulseSink::sinkName());
    AudioPlayer::warmUp();

    m_engine = std::make_unique<SpeechEngine>();
    QVERIFY2(m_engine->canSpeak(), "Open JTalk's dictionary and the Mei voice are needed");
    QCOMPARE(m_engine->sampleRate(), kRate);
}

std::vector<qint16> TestAudioOutputPulse::stopRecording()
{
    // What the sink played last is still on its way to the recorder.
    if (!m_sink.catchUp())
        return {};
    return m_sink.stopRecording();
}

bool TestAudioOutputPulse::play(AudioPlayer& player, const SpeechAudio& audio)
{
    QSignalSpy finished(&player, &AudioPlayer::finished);
    player.play(audio);
    if (!player.isAudible())
        return false;
    // Bounded: the clip's length and a generous allowance for a slow machine.
    return finished.wait(int(audio.durationMs()) + 15000) && finished.count() == 1;
}

bool TestAudioOutputPulse::playStreamed(AudioPlayer& player, const QString& text, SpeechAudio& made)
{
    std::unique_ptr<SpeechEngine::Utterance> utterance = m_engine->prepare(text);
    if (!utterance)
        return false;
    auto stream = std::make_shared<SpeechStream>(utterance->sampleRate(), utterance->sampleCount());
    std::vector<qint16> first;
    utterance->vocode(4, first);
    stream->append(first.data(), first.size());
    // The rest is made while the first frames play, a few frames at a time.
    std::thread vocoder([&] {
        std::vector<qint16> samples;
        while (!utterance->atEnd()) {
            samples.clear();
            utterance->vocode(16, samples);
            stream->append(samples.data(), samples.size());
        }
        stream->finish();
    });
    QSignalSpy finished(&player, &AudioPlayer::finished);
    player.play(stream);
    const bool played =
        player.isAudible() && finished.wait(int(stream->durationMs()) + 15000) && finished.count() == 1;
    vocoder.join();
    made.sampleRate = stream->sampleRate();
    made.samples.resize(size_t(stream->available()));
    for (size_t at = 0; at < made.samples.size();) {
        const size_t copied = stream->read(qint64(at), made.samples.data() + at, made.samples.size() - at,
                                           std::chrono::milliseconds(0));
        if (copied == 0)
            break;
        at += copied;
    }
    return played;
}

void TestAudioOutputPulse::clipIsHeardToItsEnd_data()
{
    QTest::addColumn<QString>("text");      // said streamed, and its clip the one made for it; empty: `audio`
    QTest::addColumn<SpeechAudio>("audio"); // played whole
    for (const QString& text : {u"牛乳 200円"_s, u"りんご 120円"_s, u"代金は 380円です"_s,
                                u"ひとつもどります"_s, u"おつりは-32768円になります"_s, u"リセットします"_s})
        QTest::newRow(qPrintable(text)) << text << SpeechAudio();
    QTest::newRow("tone that ends loud") << QString() << toneThatEndsLoud(400);
    QTest::newRow("short tone") << QString() << toneThatEndsLoud(60);
}

void TestAudioOutputPulse::clipIsHeardToItsEnd()
{
    QFETCH(QString, text);
    QFETCH(SpeechAudio, audio);
    AudioPlayer player;
    QVERIFY(m_sink.startRecording());
    QVERIFY(text.isEmpty() ? play(player, audio) : playStreamed(player, text, audio));
    QCOMPARE(audio.sampleRate, kRate);
    QVERIFY(!player.isPlaying());
    const std::vector<qint16> recorded = stopRecording();
    if (!text.isEmpty()) {
        // Mei's voice, not a low robotic one.
        const double pitch = medianPitchHz(recorded);
        QVERIFY2(pitch > 250, qPrintable(u"median pitch %1 Hz"_s.arg(pitch)));
    }

    const qint64 expected = soundLength(audio.samples);
    const qint64 heard = soundLength(recorded);
    QVERIFY(expected > 0);
    const QString lengths =
        u"sound in the clip %1 ms, heard %2 ms"_s.arg(expected * 1000 / kRate).arg(heard * 1000 / kRate);
    QVERIFY2(std::abs(heard - expected) <= kToleranceMs * kRate / 1000, qPrintable(lengths));
}

// The character speaks its announcements one after another, each starting as the last one finishes. Two
// of the shorter phrases: what is checked is the join, which a longer phrase only makes wait for.
void TestAudioOutputPulse::clipsOneAfterAnother()
{
    const SpeechAudio first = m_engine->synthesize(u"りんご 120円"_s);
    const SpeechAudio second = m_engine->synthesize(u"リセットします"_s);
    AudioPlayer player;
    QVERIFY(m_sink.startRecording());
    QVERIFY(play(player, first));
    QVERIFY(play(player, second));
    const std::vector<qint16> recorded = stopRecording();

    // The two sounds and the gap between them; the gap is exact silence and so left out.
    std::vector<qint16> both = first.samples;
    both.resize(both.size() + kRate / 10, 0);
    both.insert(both.end(), second.samples.begin(), second.samples.end());
    const qint64 expected = soundLength(both);
    const qint64 heard = soundLength(recorded);
    const QString lengths =
        u"sound in the clips %1 ms, heard %2 ms"_s.arg(expected * 1000 / kRate).arg(heard * 1000 / kRate);
    QVERIFY2(std::abs(heard - expected) <= 2 * kToleranceMs * kRate / 1000, qPrintable(lengths));
}

// The output tells a player that its clip was given up when another player's clip takes the output: the
// rest of the clip plays on the clock, and it still ends at its length, once.
void TestAudioOutputPulse::clipTakenByAnotherPlayerEndsOnTheClock()
{
    AudioPlayer first;
    AudioPlayer second;
    QSignalSpy firstFinished(&first, &AudioPlayer::finished);
    QSignalSpy secondFinished(&second, &AudioPlayer::finished);
    QElapsedTimer clock;
    clock.start();
    first.play(toneThatEndsLoud(1000));
    QVERIFY(first.isAudible());
    QTest::qWait(200);
    QVERIFY(first.positionMs() > 0);
    second.play(toneThatEndsLoud(300));
    QVERIFY(second.isAudible());
    QTRY_VERIFY_WITH_TIMEOUT(!first.isAudible(), 2000);
    QVERIFY(first.isPlaying());
    QVERIFY(secondFinished.wait(5000));
    QVERIFY(firstFinished.wait(5000));
    QCOMPARE(firstFinished.count(), 1);
    QCOMPARE(secondFinished.count(), 1);
    // On the clock from where it was taken: its length, not the output's grace beyond it.
    QVERIFY2(clock.elapsed() >= 950 && clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

// A player destroyed while the output still plays its clip: the output's report of that clip finds nobody,
// and the output plays the next clip as before.
void TestAudioOutputPulse::playerGoneBeforeItsClipEnds()
{
    auto gone = std::make_unique<AudioPlayer>();
    gone->play(toneThatEndsLoud(400));
    QVERIFY(gone->isAudible());
    QTest::qWait(100);
    gone.reset();
    // The stopped clip's report comes from the writer thread after the player's end.
    QTest::qWait(100);
    AudioPlayer next;
    QVERIFY(play(next, toneThatEndsLoud(200)));
    QVERIFY(!next.isPlaying());
}

QTEST_GUILESS_MAIN(TestAudioOutputPulse)
#include "tst_audio_output_pulse.moc"
