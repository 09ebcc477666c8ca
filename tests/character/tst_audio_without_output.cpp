// The audio player with the default output where there is none: no sound server (PULSE_SERVER names a
// socket that is not there) and no ALSA device (ALSA_CONFIG_PATH names no configuration). A clip handed over
// while the output is still being opened, and every clip after it has failed, plays to its end on the clock;
// the missing output is logged once.

#include "audio_player.h"
#include "pcm_output.h"
#include "speech_log.h"

#include <QSignalSpy>
#include <QTest>

namespace {

SpeechAudio tone(int ms)
{
    SpeechAudio audio;
    audio.sampleRate = 22050;
    for (int i = 0; i < ms * audio.sampleRate / 1000; ++i)
        audio.samples.push_back(i % 50 < 25 ? 8000 : -8000);
    return audio;
}

QStringList& speechLog()
{
    static QStringList log;
    return log;
}

QtMessageHandler previous = nullptr;

void recordSpeechLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String(lcSpeech().categoryName()))
        speechLog() << message;
    previous(type, context, message);
}

} // namespace

class TestAudioWithoutOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { previous = qInstallMessageHandler(recordSpeechLog); }
    void clipWhileOpeningEndsOnTheClock();
    void laterClipsPlaySilently();
};

void TestAudioWithoutOutput::clipWhileOpeningEndsOnTheClock()
{
    // The first clip starts the output; it cannot know yet that there is none.
    AudioPlayer player;
    QSignalSpy finished(&player, &AudioPlayer::finished);
    player.play(tone(300));
    QVERIFY(player.isPlaying());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!player.isPlaying());
    QVERIFY(!PcmOutput::instance().available());
}

void TestAudioWithoutOutput::laterClipsPlaySilently()
{
    AudioPlayer player;
    QSignalSpy finished(&player, &AudioPlayer::finished);
    for (int i = 0; i < 2; ++i) {
        player.play(tone(200));
        QVERIFY(!player.isAudible());
        QVERIFY(finished.wait(10000));
    }
    QCOMPARE(finished.count(), 2);
    QCOMPARE(speechLog().filter(QStringLiteral("no audio output")).size(), 1);
}

QTEST_GUILESS_MAIN(TestAudioWithoutOutput)
#include "tst_audio_without_output.moc"
