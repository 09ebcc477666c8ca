// Speech without the MeCab dictionary: kana still speaks, kanji are left out rather than spelt.

#include "speech_engine.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Configures the shared engine with a dictionary path that does not exist, then compares two
// stages of its text: reading(), which still shows digits and kanji, and spokenText(), which holds
// only what is said. The last two tests check the resulting clips, one from kana and one from
// kanji.
class TestSpeechWithoutMecab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reading_data();
    void reading();
    void kanaStillSpeaks();
    void kanjiAloneIsSilent();
};

void TestSpeechWithoutMecab::initTestCase()
{
    SpeechEngine::configure({QString(), {u"/nonexistent/mecab/dic"_s}});
    QVERIFY(!SpeechEngine::instance().canReadKanji());
    QVERIFY(SpeechEngine::instance().canSpeak());
}

void TestSpeechWithoutMecab::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("hiragana") << u"りんご"_s << u"リンゴ"_s << u"リンゴ"_s;
    QTest::newRow("half-width katakana") << u"ｱｲｽ"_s << u"アイス"_s << u"アイス"_s;
    // Digits turn into words only in the second stage: 150 stays in the reading and is spoken as
    // ヒャクゴジュー.
    QTest::newRow("amount") << u" 150えん"_s << u"150エン"_s << u"ヒャクゴジューエン"_s;
    // 円 is a kanji, so it stays in the reading but is not spoken.
    QTest::newRow("amount's minus before 円")
        << u"りんご-50円"_s << u"リンゴマイナス50円"_s << u"リンゴマイナスゴジュー"_s;
    // Without the dictionary は is not known as a particle and stays ハ, not ワ. The dropped 円 leaves
    // a blank between its neighbours.
    QTest::newRow("kanji left out") << u"代金は 380円です"_s << u"代金ハ 380円デス"_s
                                    << u"ハ サンビャクハチジュー デス"_s;
}

void TestSpeechWithoutMecab::reading()
{
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QFETCH(QString, spoken);
    QCOMPARE(SpeechEngine::instance().reading(text), reading);
    QCOMPARE(SpeechEngine::instance().spokenText(text), spoken);
}

void TestSpeechWithoutMecab::kanaStillSpeaks()
{
    const SpeechAudio audio = SpeechEngine::instance().synthesize(u"ひとつもどります"_s);
    QVERIFY(audio.durationMs() > 500);
}

void TestSpeechWithoutMecab::kanjiAloneIsSilent()
{
    // Both characters are left out, so nothing remains to be said.
    QVERIFY(SpeechEngine::instance().synthesize(u"代金"_s).isEmpty());
}

QTEST_GUILESS_MAIN(TestSpeechWithoutMecab)
#include "tst_speech_without_mecab.moc"
