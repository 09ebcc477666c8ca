// The character when it cannot speak, built twice: without the speech module (PIPORA_SPEECH_MODULE names
// a file that is not there) and without espeak-ng's data (the module loads, its voice has no data). Either
// way every request plays, the balloon shows the text for the minimum time, and nothing fails; a missing
// module is logged once, however often the characters speak.

#include "animated_character.h"
#include "balloon_window.h"
#include "character_host.h"
#include "character_log.h"
#include "speech_loader.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QStringList& characterLog()
{
    static QStringList log;
    return log;
}

QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void recordCharacterLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String(lcCharacter().categoryName()))
        characterLog() << message;
    previousHandler()(type, context, message);
}

} // namespace

class TestSilentCharacter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void speaksInBalloonOnly();
    void missingModuleIsLoggedOnce();

private:
    QTemporaryDir m_emptyData;
};

void TestSilentCharacter::initTestCase()
{
    previousHandler() = qInstallMessageHandler(recordCharacterLog);
#ifdef PIPORA_WITHOUT_MODULE
    QVERIFY(!speechModule());
#else
    QVERIFY(m_emptyData.isValid());
    QVERIFY(speechModule());
    speechModule()->configure({m_emptyData.filePath(u"mei_happy.htsvoice"_s), {}, {}});
#endif
}

void TestSilentCharacter::speaksInBalloonOnly()
{
    CharacterHost host(u"register"_s);
    host.Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    auto* mic = dynamic_cast<AnimatedCharacter*>(host.Item(Agent::ShopCharacterId));
    QVERIFY(mic);
    mic->silenceVoice();
    QSignalSpy finished(mic, &AnimatedCharacter::requestFinished);
    QElapsedTimer shown;
    shown.start();
    mic->Show();
    mic->Speak(u"りんご 120円"_s);
    mic->Hide();
    QTRY_VERIFY_WITH_TIMEOUT(mic->balloon()->isVisible(), 20000);
    QCOMPARE(mic->balloon()->text(), u"りんご 120円"_s);
#ifdef PIPORA_WITHOUT_MODULE
    QCOMPARE(mic->voice(), nullptr);
#else
    QVERIFY(mic->voice());
    QCOMPARE(mic->voice()->durationMs(), 0);
#endif
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
    QVERIFY(shown.elapsed() >= AnimatedCharacter::kMinSpeakMs - 100);
    QCOMPARE(finished.at(1).at(0).toString(), u"Speak りんご 120円"_s);
    QVERIFY(!mic->figure()->isVisible());
}

void TestSilentCharacter::missingModuleIsLoggedOnce()
{
    // Two screens' characters, each speaking, after the test above. Hosts of their own share no speaking
    // turn, so the two speak at once and their balloons' minimum times run side by side.
    CharacterHost registerHost(u"register"_s), changeHost(u"change"_s);
    std::vector<std::unique_ptr<QSignalSpy>> finished;
    for (CharacterHost* host : {&registerHost, &changeHost}) {
        host->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
        auto* mic = dynamic_cast<AnimatedCharacter*>(host->Item(Agent::ShopCharacterId));
        QVERIFY(mic);
        mic->silenceVoice();
        finished.push_back(std::make_unique<QSignalSpy>(mic, &AnimatedCharacter::requestFinished));
        mic->Speak(u"500円"_s);
    }
    for (const std::unique_ptr<QSignalSpy>& spy : finished)
        QTRY_COMPARE_WITH_TIMEOUT(spy->count(), 1, 20000);
    const QStringList moduleLines = characterLog().filter(u"speech module"_s);
#ifdef PIPORA_WITHOUT_MODULE
    QCOMPARE(moduleLines.size(), 1);
    QVERIFY2(moduleLines.first().contains(u"/nonexistent/libpipora-speech.so"_s),
             qPrintable(moduleLines.first()));
#else
    QCOMPARE(moduleLines, QStringList());
#endif
}

QTEST_MAIN(TestSilentCharacter)
#include "tst_silent_character.moc"
