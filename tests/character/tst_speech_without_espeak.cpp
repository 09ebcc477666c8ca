// Speech without espeak-ng data: every clip is silent, nothing fails, and the character still plays its
// requests, the balloon standing for the minimum time.

#include "animated_character.h"
#include "balloon_window.h"
#include "character_host.h"
#include "speech_engine.h"

#include <QAudioDevice>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSpeechWithoutEspeak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void synthesisIsSilent();
    void readingStillWorks();
    void characterStillSpeaksInBalloon();

private:
    QTemporaryDir m_emptyData;
};

void TestSpeechWithoutEspeak::initTestCase()
{
    QVERIFY(m_emptyData.isValid());
    SpeechEngine::configure({m_emptyData.path(), {}});
    QVERIFY(!SpeechEngine::instance().canSpeak());
}

void TestSpeechWithoutEspeak::synthesisIsSilent()
{
    const SpeechAudio audio = SpeechEngine::instance().synthesize(u"代金は 380円です"_s);
    QVERIFY(audio.isEmpty());
    QCOMPARE(audio.durationMs(), 0);
}

void TestSpeechWithoutEspeak::readingStillWorks()
{
    if (!SpeechEngine::instance().canReadKanji())
        QSKIP("no MeCab dictionary on this machine");
    QCOMPARE(SpeechEngine::instance().reading(u"代金は"_s), u"ダイキンワ"_s);
}

void TestSpeechWithoutEspeak::characterStillSpeaksInBalloon()
{
    CharacterHost host(u"moruka"_s);
    host.Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    auto* mic = dynamic_cast<AnimatedCharacter*>(host.Item(Agent::ShopCharacterId));
    QVERIFY(mic);
    mic->player().setDevice(QAudioDevice());
    QSignalSpy started(mic, &AnimatedCharacter::requestStarted);
    QSignalSpy finished(mic, &AnimatedCharacter::requestFinished);
    mic->Show();
    mic->Speak(u"りんご 120円"_s);
    mic->Hide();
    QTRY_VERIFY_WITH_TIMEOUT(mic->balloon()->isVisible(), 20000);
    QElapsedTimer shown;
    shown.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
    QVERIFY(shown.elapsed() >= AnimatedCharacter::kMinSpeakMs - 100);
    QCOMPARE(finished.at(1).at(0).toString(), u"Speak りんご 120円"_s);
    QVERIFY(!mic->figure()->isVisible());
}

QTEST_MAIN(TestSpeechWithoutEspeak)
#include "tst_speech_without_espeak.moc"
