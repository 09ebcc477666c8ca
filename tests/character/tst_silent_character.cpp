// The character when it cannot speak, built twice: without the speech module (PIPORA_SPEECH_MODULE names
// a file that is not there) and without espeak-ng's data (the module loads, its voice has no data). Either
// way every request plays, the balloon shows the text for the minimum time, and nothing fails; a missing
// module is logged once, however often the characters speak.
//
// The characters have the speech module's voice, as the program's do, but are paced by a fake clock: the
// balloon's minimum time is read off that clock instead of being waited out.

#include "animated_character.h"
#include "balloon_window.h"
#include "character_host.h"
#include "character_log.h"
#include "fake_pacing.h"
#include "speech_loader.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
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

// A host whose characters speak with the speech module's voice, as the program's do (none without the
// module), paced by `clock`. Each host has a stage, and so a speaking turn, of its own.
std::unique_ptr<CharacterHost> hostOn(FakePacingClock& clock, const QString& name)
{
    auto stage = std::make_shared<CharacterStage>([&clock](const QString& id, SpeakingTurn* turn) {
        return std::make_unique<AnimatedCharacter>(id, turn, clock, []() -> std::unique_ptr<Voice> {
            SpeechModule* module = speechModule();
            return module ? module->newVoice() : nullptr;
        });
    });
    return std::make_unique<CharacterHost>(name, stage);
}

// Moves `clock` on a millisecond at a time until `done` holds; false if it has not after 20 s of real time.
// A voice makes and plays its clip in real time, from its own thread: while one of `speakers` is still at it,
// the clock waits for it with the event loop, so that it never runs ahead of the voice.
bool runUntil(FakePacingClock& clock, const QList<AnimatedCharacter*>& speakers,
              const std::function<bool()>& done)
{
    for (QDeadlineTimer deadline(20000); !done();) {
        if (deadline.hasExpired())
            return false;
        const bool voiceBusy = std::any_of(speakers.begin(), speakers.end(), [](AnimatedCharacter* speaker) {
            return speaker->voice() && speaker->voice()->isPlaying();
        });
        if (voiceBusy)
            QTest::qWait(1);
        else
            clock.advance(1);
    }
    return true;
}

AnimatedCharacter* loadMic(CharacterHost& host)
{
    host.Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    auto* mic = dynamic_cast<AnimatedCharacter*>(host.Item(Agent::ShopCharacterId));
    if (mic)
        mic->silenceVoice();
    return mic;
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
    FakePacingClock clock;
    const std::unique_ptr<CharacterHost> host = hostOn(clock, u"register"_s);
    AnimatedCharacter* mic = loadMic(*host);
    QVERIFY(mic);
    QSignalSpy finished(mic, &AnimatedCharacter::requestFinished);
    // When the phrase began and ended, on the clock.
    qint64 speakFrom = -1;
    qint64 speakTo = -1;
    connect(mic, &AnimatedCharacter::requestStarted, this, [&](const QString& request) {
        if (request.startsWith(u"Speak"_s))
            speakFrom = clock.nowMs();
    });
    connect(mic, &AnimatedCharacter::requestFinished, this, [&](const QString& request) {
        if (request.startsWith(u"Speak"_s))
            speakTo = clock.nowMs();
    });
    mic->Show();
    mic->Speak(u"りんご 120円"_s);
    mic->Hide();
    QVERIFY(runUntil(clock, {mic}, [mic] { return mic->balloon()->isVisible(); }));
    QCOMPARE(mic->balloon()->text(), u"りんご 120円"_s);
#ifdef PIPORA_WITHOUT_MODULE
    QCOMPARE(mic->voice(), nullptr);
#else
    QVERIFY(mic->voice());
    QCOMPARE(mic->voice()->durationMs(), 0);
#endif
    QVERIFY(runUntil(clock, {mic}, [&finished] { return finished.count() == 3; }));
    // The balloon stayed its least time, though there was nothing to hear.
    QVERIFY(speakFrom >= 0);
    QVERIFY2(speakTo - speakFrom >= AnimatedCharacter::kMinSpeakMs,
             qPrintable(QString::number(speakTo - speakFrom)));
    QCOMPARE(finished.at(1).at(0).toString(), u"Speak りんご 120円"_s);
    QVERIFY(!mic->figure()->isVisible());
}

void TestSilentCharacter::missingModuleIsLoggedOnce()
{
    // Two screens' characters, each speaking, after the test above. Hosts of their own share no speaking
    // turn, so the two speak at once.
    FakePacingClock clock;
    const std::unique_ptr<CharacterHost> registerHost = hostOn(clock, u"register"_s);
    const std::unique_ptr<CharacterHost> changeHost = hostOn(clock, u"change"_s);
    std::vector<std::unique_ptr<QSignalSpy>> finished;
    QList<AnimatedCharacter*> mics;
    for (CharacterHost* host : {registerHost.get(), changeHost.get()}) {
        AnimatedCharacter* mic = loadMic(*host);
        QVERIFY(mic);
        mics << mic;
        finished.push_back(std::make_unique<QSignalSpy>(mic, &AnimatedCharacter::requestFinished));
        mic->Speak(u"500円"_s);
    }
    QVERIFY(runUntil(clock, mics, [&finished] {
        return std::all_of(finished.begin(), finished.end(),
                           [](const auto& spy) { return spy->count() == 1; });
    }));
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
