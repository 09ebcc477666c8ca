// Speech without espeak-ng data: every clip is silent and nothing fails (the character without it:
// tst_silent_character).

#include "speech_engine.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Points the engine at an empty data directory and checks that synthesis gives an empty clip while
// reading still gives katakana. The tests share the engine behind instance(), configured once in
// initTestCase().
class TestSpeechWithoutEspeak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void synthesisIsSilent();
    void readingStillWorks();

private:
    // A member, so that the directory exists until the last test has run.
    QTemporaryDir m_emptyData;
};

void TestSpeechWithoutEspeak::initTestCase()
{
    QVERIFY(m_emptyData.isValid());
    // Configured before the first use of instance() here.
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
    // Reading kanji needs a dictionary, so its absence skips this test and does not fail it.
    if (!SpeechEngine::instance().canReadKanji())
        QSKIP("no MeCab dictionary on this machine");
    QCOMPARE(SpeechEngine::instance().reading(u"代金は"_s), u"ダイキンワ"_s);
}

QTEST_MAIN(TestSpeechWithoutEspeak)
#include "tst_speech_without_espeak.moc"
