// Speech when the shop-word dictionary cannot be found: one log line, and the system dictionary reads
// alone, kanji included.

#include "speech_engine.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSpeechWithoutShopWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void systemDictionaryReadsAlone_data();
    void systemDictionaryReadsAlone();
};

void TestSpeechWithoutShopWords::initTestCase()
{
    // configure() comes ahead of the first instance() call, and the expected log line is announced
    // between the two. ignoreMessage() also fails the test if no matching message arrives, so the
    // notice is required here and not just tolerated.
    SpeechEngine::configure({QString(), {}, {u"/nonexistent/share/pipora/mecab/pipora-shop.dic"_s}});
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"no shop-word dictionary"_s));
    QVERIFY(SpeechEngine::instance().canReadKanji());
    QVERIFY(SpeechEngine::instance().shopDictionary().isEmpty());
    QVERIFY(SpeechEngine::instance().canSpeak());
}

void TestSpeechWithoutShopWords::systemDictionaryReadsAlone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    QTest::newRow("shop word read by the IPA dictionary") << u"牛丼 380円"_s << u"ウシドンブリ 380エン"_s;
    QTest::newRow("total") << u"代金は 380円です"_s << u"ダイキンワ 380エンデス"_s;
    // The hyphen directly before the digits is read as a minus sign, マイナス, and 円 after digits
    // becomes エン.
    QTest::newRow("negative price") << u"牛乳-200円"_s << u"ギューニューマイナス200エン"_s;
}

void TestSpeechWithoutShopWords::systemDictionaryReadsAlone()
{
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QCOMPARE(SpeechEngine::instance().reading(text), reading);
    // A lower bound of half a second is enough to reject an empty or near-empty sound without
    // tying the test to the voice's exact timing.
    QVERIFY(SpeechEngine::instance().synthesize(text).durationMs() > 500);
}

QTEST_GUILESS_MAIN(TestSpeechWithoutShopWords)
#include "tst_speech_without_shop_words.moc"
