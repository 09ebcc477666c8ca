// The speech engine when a piece of its data is missing: one log line each, and what is left still works
// (the shop words missing: the system dictionary reads alone; the voice missing: readings but silent clips;
// the dictionary missing: nothing read, nothing said). The character then shows its balloon silently
// (tst_character_without_voice).

#include "speech_engine.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QtMsgType)

class TestSpeechDegraded : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingData_data();
    void missingData();
};

void TestSpeechDegraded::missingData_data()
{
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QString>("shopWords");
    QTest::addColumn<QtMsgType>("logType");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<bool>("speaks");

    const QString none = u"/nonexistent/pipora"_s;
    QTest::newRow("no shop words") << QString() << QString() << none << QtInfoMsg
                                   << u"no shop-word dictionary"_s << u"コクサンウシ"_s << true;
    QTest::newRow("no voice") << none + u"/mei_happy.htsvoice"_s << QString() << QString() << QtWarningMsg
                              << u"no Japanese voice at"_s << u"コクサンギュー"_s << false;
    QTest::newRow("no dictionary") << QString() << none << QString() << QtWarningMsg
                                   << u"no Open JTalk dictionary in"_s << QString() << false;
    QTest::newRow("a voice file that is not a voice")
        << QFINDTESTDATA("tst_speech_degraded.cpp") << QString() << QString() << QtWarningMsg
        << u"no Japanese voice at"_s << u"コクサンギュー"_s << false;
}

void TestSpeechDegraded::missingData()
{
    QFETCH(QString, voice);
    QFETCH(QString, dictionary);
    QFETCH(QString, shopWords);
    QFETCH(QtMsgType, logType);
    QFETCH(QString, logLine);
    QFETCH(QString, reading);
    QFETCH(bool, speaks);

    SpeechEngine::Options options;
    options.voiceFile = voice;
    if (!dictionary.isEmpty())
        options.dictionaryDirs = {dictionary};
    if (!shopWords.isEmpty())
        options.shopDictionaries = {shopWords};
    // Said once, and nothing else.
    QTest::ignoreMessage(logType, QRegularExpression(QRegularExpression::escape(logLine)));
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    SpeechEngine engine(options);
    QCOMPARE(engine.canSpeak(), speaks);
    QCOMPARE(engine.reading(u"国産牛"_s), reading);
    const SpeechAudio audio = engine.synthesize(u"国産牛 980円"_s);
    QCOMPARE(audio.isEmpty(), !speaks);
    QVERIFY(!speaks || audio.durationMs() > 1000);
}

QTEST_GUILESS_MAIN(TestSpeechDegraded)
#include "tst_speech_degraded.moc"
