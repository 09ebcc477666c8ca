// The audio player without a device (as on CI): a clip plays on the clock, with its loudness; and the
// stream a clip is made into, read while it is being made.

#include "audio_player.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// `ms` of audio: silence, or a full-scale square wave.
SpeechAudio clip(int loudMs, int quietMs = 0, int rate = 8000)
{
    SpeechAudio audio;
    audio.sampleRate = rate;
    for (int i = 0; i < loudMs * rate / 1000; ++i)
        audio.samples.push_back(i % 2 ? 20000 : -20000);
    audio.samples.resize(audio.samples.size() + size_t(quietMs * rate / 1000), 0);
    return audio;
}

} // namespace

class TestAudioPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void envelope_data();
    void envelope();
    void loudnessAsSamplesArrive();
    void streamReadsWhatIsMade();
    void playsOnTheClockWithoutDevice();
    void emptyClipFinishesAtOnce();
    void newClipReplacesOld();
    void stopReportsNothing();
};

void TestAudioPlayer::envelope_data()
{
    QTest::addColumn<int>("loudMs");
    QTest::addColumn<int>("quietMs");
    QTest::addColumn<QList<float>>("expected");
    QTest::newRow("empty") << 0 << 0 << QList<float>{};
    QTest::newRow("all silent") << 0 << 60 << QList<float>{0, 0, 0};
    QTest::newRow("loud then quiet") << 40 << 40 << QList<float>{1, 1, 0, 0};
    QTest::newRow("short last window") << 30 << 0 << QList<float>{1, 1};
}

void TestAudioPlayer::envelope()
{
    QFETCH(int, loudMs);
    QFETCH(int, quietMs);
    QFETCH(QList<float>, expected);
    const SpeechAudio audio = clip(loudMs, quietMs);
    const auto stream = SpeechStream::whole(audio);
    const qint64 window = audio.sampleRate * SpeechStream::kWindowMs / 1000;
    QList<float> got;
    for (qint64 at = 0; at < stream->sampleCount(); at += window)
        got << stream->level(at);
    QCOMPARE(got, expected);
    QCOMPARE(stream->level(stream->sampleCount() + window), 0.0f);
}

// The mouth follows the voice while the clip is still being made: each window's loudness is known once
// it is whole, relative to the loudest so far.
void TestAudioPlayer::loudnessAsSamplesArrive()
{
    const int rate = 8000;
    const size_t window = size_t(rate * SpeechStream::kWindowMs / 1000);
    SpeechStream stream(rate, qint64(window) * 4);
    const SpeechAudio quiet = clip(0, 20, rate);
    SpeechAudio half = clip(20, 0, rate);
    for (qint16& s : half.samples)
        s /= 2;
    const SpeechAudio loud = clip(20, 0, rate);

    stream.append(half.samples.data(), window / 2);
    QCOMPARE(stream.level(0), 0.0f); // half a window: not known yet
    stream.append(half.samples.data() + window / 2, window - window / 2);
    QCOMPARE(stream.level(0), 1.0f); // the loudest so far
    stream.append(quiet.samples.data(), window);
    stream.append(loud.samples.data(), window);
    QCOMPARE(stream.level(0), 0.5f);
    QCOMPARE(stream.level(qint64(window)), 0.0f);
    QCOMPARE(stream.level(qint64(window) * 2), 1.0f);
    QCOMPARE(stream.level(qint64(window) * 3), 0.0f); // not made yet
}

void TestAudioPlayer::streamReadsWhatIsMade()
{
    SpeechStream stream(8000, 100);
    std::vector<qint16> out(200, 7);
    QCOMPARE(stream.read(0, out.data(), 50, std::chrono::milliseconds(1)), size_t(0));
    const std::vector<qint16> ten(10, 3);
    stream.append(ten.data(), ten.size());
    QCOMPARE(stream.available(), qint64(10));
    QCOMPARE(stream.read(0, out.data(), 50, std::chrono::milliseconds(1)), size_t(10));
    QCOMPARE(out[9], qint16(3));
    QCOMPARE(stream.read(10, out.data(), 50, std::chrono::milliseconds(1)), size_t(0));
    // Given up short of its length: the rest reads as silence, up to the length told at the start.
    stream.finish();
    QCOMPARE(stream.read(10, out.data(), 200, std::chrono::milliseconds(0)), size_t(90));
    QCOMPARE(out[0], qint16(0));
    QCOMPARE(out[89], qint16(0));
    QCOMPARE(stream.read(100, out.data(), 50, std::chrono::milliseconds(0)), size_t(0));
    // Samples past the length told are dropped.
    SpeechStream full(8000, 5);
    full.append(ten.data(), ten.size());
    QCOMPARE(full.available(), qint64(5));
    QCOMPARE(full.read(-1, out.data(), 5, std::chrono::milliseconds(0)), size_t(0));
}

void TestAudioPlayer::playsOnTheClockWithoutDevice()
{
    AudioPlayer player{AudioPlayer::Output::Silent};
    QSignalSpy finished(&player, &AudioPlayer::finished);
    player.play(clip(300));
    QVERIFY(player.isPlaying());
    QVERIFY(!player.isAudible());
    QCOMPARE(player.durationMs(), 300);
    QCOMPARE(player.level(), 1.0f);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.level(), 0.0f);
}

void TestAudioPlayer::emptyClipFinishesAtOnce()
{
    AudioPlayer player{AudioPlayer::Output::Silent};
    QSignalSpy finished(&player, &AudioPlayer::finished);
    player.play(SpeechAudio{});
    QCOMPARE(player.durationMs(), 0);
    QVERIFY(finished.wait(5000));
}

void TestAudioPlayer::newClipReplacesOld()
{
    AudioPlayer player{AudioPlayer::Output::Silent};
    QSignalSpy finished(&player, &AudioPlayer::finished);
    player.play(clip(5000));
    player.play(clip(100));
    QCOMPARE(player.durationMs(), 100);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!player.isPlaying());
}

void TestAudioPlayer::stopReportsNothing()
{
    AudioPlayer player{AudioPlayer::Output::Silent};
    QSignalSpy finished(&player, &AudioPlayer::finished);
    player.play(clip(100));
    player.stop();
    QVERIFY(!player.isPlaying());
    QVERIFY(!finished.wait(400));
}

QTEST_GUILESS_MAIN(TestAudioPlayer)
#include "tst_audio_player.moc"
