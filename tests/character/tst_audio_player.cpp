// The audio player without a device (as on CI): a clip plays on the clock, with its loudness.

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
    const std::vector<float> got = loudnessEnvelope(clip(loudMs, quietMs), 20);
    QCOMPARE(QList<float>(got.begin(), got.end()), expected);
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
