// The real character under the offscreen platform, without an audio device: the request queue, the
// windows it shows, the collection's ownership and the Agent factory.

#include "animated_character.h"
#include "balloon_window.h"
#include "character.h"
#include "character_host.h"
#include "character_log.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kFile = Agent::ShopCharacterFile;
const QString kMic = Agent::ShopCharacterId;

// Long enough for any request of these tests to play out on a slow machine.
constexpr int kPatience = 20000;

// The character "mic" of a fresh collection, playing silently whatever devices the machine has.
AnimatedCharacter* loadMic(Characters& characters)
{
    characters.Load(kMic, kFile);
    auto* mic = dynamic_cast<AnimatedCharacter*>(characters.Item(kMic));
    if (mic)
        mic->silenceVoice();
    return mic;
}

// The character's log lines while captureCharacterLog is installed.
QStringList& characterLines()
{
    static QStringList lines;
    return lines;
}

void captureCharacterLog(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String(lcCharacter().categoryName()))
        characterLines() << message;
}

QStringList texts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

} // namespace

class TestCharacter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void factoryMakesRealCollection();
    void missingFileLoggedOncePerFactory();
    void itemOfUnknownIdIsNull();
    void missingFileLoadsBuiltIn();
    void requestsPlayInOrder_data();
    void requestsPlayInOrder();
    void callsReturnBeforeAnythingPlays();
    void speakShowsBalloonAndMovesBeak();
    void silentSpeechStaysAtLeastMinimum();
    void speechModeIsKept();
    void destroyingCollectionMidSpeechIsSafe();
    void balloonSide_data();
    void balloonSide();
    void balloonWrapsLongText();
};

void TestCharacter::factoryMakesRealCollection()
{
    const Agent::Factory characters = Agent::realCharacters();
    for (const QString& name : {u"register"_s, u"change"_s}) {
        const std::unique_ptr<Characters> made = characters(name);
        const auto* host = dynamic_cast<CharacterHost*>(made.get());
        QVERIFY(host);
        QCOMPARE(host->hostName(), name);
    }
}

// The hosts of one factory (one program's screens) name a missing character file once between them; the
// hosts of another factory share nothing with them and name it again.
void TestCharacter::missingFileLoggedOncePerFactory()
{
    const QString file = u"/nonexistent/pipora-once.acs"_s;
    characterLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureCharacterLog);
    {
        const Agent::Factory one = Agent::realCharacters();
        auto register_ = one(u"register"_s);
        auto change = one(u"change"_s);
        register_->Load(kMic, file);
        change->Load(kMic, file);
        const Agent::Factory other = Agent::realCharacters();
        auto another = other(u"register"_s);
        another->Load(kMic, file);
    }
    qInstallMessageHandler(previous);
    QCOMPARE(characterLines().filter(file).size(), 2);
}

void TestCharacter::itemOfUnknownIdIsNull()
{
    CharacterHost host(u"register"_s);
    QCOMPARE(host.Item(kMic), nullptr);
    host.Load(kMic, kFile);
    QVERIFY(host.Item(kMic));
    QCOMPARE(host.Item(u"genie"_s), nullptr);
}

void TestCharacter::missingFileLoadsBuiltIn()
{
    CharacterHost host(u"register"_s);
    host.Load(kMic, kFile);
    auto* mic = dynamic_cast<AnimatedCharacter*>(host.Item(kMic));
    QVERIFY(mic);
    QCOMPARE(mic->id(), kMic);
    QVERIFY(!mic->figure()->isVisible());
    // Loading the same identifier again keeps the character the screen may already hold.
    host.Load(kMic, kFile);
    QCOMPARE(host.Item(kMic), mic);
}

void TestCharacter::requestsPlayInOrder_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("visibleAtEnd");
    QTest::newRow("announcement") << QStringList{u"MoveTo 205 156"_s, u"Show"_s, u"Speak りんご 120円"_s,
                                                 u"Hide"_s}
                                  << false;
    QTest::newRow("change screen start")
        << QStringList{u"MoveTo 740 40"_s, u"Show"_s, u"Speak 代金は 380円です"_s, u"Hide"_s} << false;
    QTest::newRow("hide while hidden, show twice")
        << QStringList{u"Hide"_s, u"Show"_s, u"Show"_s, u"Speak リセットします"_s} << true;
    QTest::newRow("speak without showing") << QStringList{u"Speak ひとつもどります"_s} << false;
}

void TestCharacter::requestsPlayInOrder()
{
    QFETCH(QStringList, requests);
    QFETCH(bool, visibleAtEnd);
    CharacterHost host(u"register"_s);
    AnimatedCharacter* mic = loadMic(host);
    QSignalSpy started(mic, &AnimatedCharacter::requestStarted);
    QSignalSpy finished(mic, &AnimatedCharacter::requestFinished);

    QPoint movedTo(-1, -1);
    for (const QString& request : requests) {
        const QStringList words = request.split(u' ');
        if (words[0] == u"MoveTo") {
            movedTo = QPoint(words[1].toInt(), words[2].toInt());
            mic->MoveTo(movedTo.x(), movedTo.y());
        } else if (words[0] == u"Show") {
            mic->Show();
        } else if (words[0] == u"Speak") {
            mic->Speak(request.mid(6));
        } else {
            mic->Hide();
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), requests.size(), kPatience);
    QCOMPARE(texts(started), requests);
    QCOMPARE(texts(finished), requests);
    QVERIFY(!mic->isBusy());
    QCOMPARE(mic->figure()->isVisible(), visibleAtEnd);
    QVERIFY(!mic->balloon()->isVisible());
    if (movedTo != QPoint(-1, -1))
        QCOMPARE(mic->figure()->pos(), movedTo);
}

void TestCharacter::callsReturnBeforeAnythingPlays()
{
    CharacterHost host(u"register"_s);
    AnimatedCharacter* mic = loadMic(host);
    QSignalSpy started(mic, &AnimatedCharacter::requestStarted);
    mic->MoveTo(10, 20);
    mic->Show();
    mic->Speak(u"りんご"_s);
    QCOMPARE(started.count(), 0);
    QVERIFY(mic->isBusy());
    QVERIFY(!mic->figure()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!mic->isBusy(), kPatience);
}

void TestCharacter::speakShowsBalloonAndMovesBeak()
{
    CharacterHost host(u"register"_s);
    AnimatedCharacter* mic = loadMic(host);
    QSignalSpy frames(mic->figure(), &FigureWindow::frameChanged);
    mic->MoveTo(100, 100);
    mic->Show();
    mic->Speak(u"おつりは 120円になります"_s);
    QTRY_VERIFY_WITH_TIMEOUT(mic->balloon()->isVisible(), kPatience);
    QCOMPARE(mic->balloon()->text(), u"おつりは 120円になります"_s);
    QVERIFY(mic->voice());
    QVERIFY(mic->voice()->isPlaying());
    // Its length is known once its first samples are with the output.
    QTRY_VERIFY_WITH_TIMEOUT(mic->voice()->durationMs() > 500, kPatience);
    auto opened = [&frames] {
        for (const QList<QVariant>& args : frames) {
            const auto frame = args.at(0).value<FigureWindow::Frame>();
            if (frame == FigureWindow::Frame::MouthOpen || frame == FigureWindow::Frame::MouthHalf)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(opened(), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(!mic->isBusy(), kPatience);
    QVERIFY(!mic->balloon()->isVisible());
    QCOMPARE(mic->figure()->frame(), FigureWindow::Frame::Idle);
}

void TestCharacter::silentSpeechStaysAtLeastMinimum()
{
    CharacterHost host(u"register"_s);
    AnimatedCharacter* mic = loadMic(host);
    QSignalSpy finished(mic, &AnimatedCharacter::requestFinished);
    QElapsedTimer clock;
    clock.start();
    mic->Speak(u"★"_s); // nothing the voice can say: an empty clip
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kPatience);
    QVERIFY(clock.elapsed() >= AnimatedCharacter::kMinSpeakMs);
}

void TestCharacter::speechModeIsKept()
{
    CharacterHost host(u"register"_s);
    AnimatedCharacter* mic = loadMic(host);
    QCOMPARE(mic->TTSModeID(), QString());
    mic->setTTSModeID(Agent::JapaneseSpeechMode);
    QCOMPARE(mic->TTSModeID(), Agent::JapaneseSpeechMode);
    // An unknown mode still speaks with the Japanese voice.
    mic->setTTSModeID(u"{unknown}"_s);
    mic->Speak(u"りんご"_s);
    QVERIFY(mic->voice());
    QTRY_VERIFY_WITH_TIMEOUT(mic->voice()->isPlaying(), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(mic->voice()->durationMs() > 200, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(!mic->isBusy(), kPatience);
}

void TestCharacter::destroyingCollectionMidSpeechIsSafe()
{
    auto host = Agent::realCharacters()(u"change"_s);
    AnimatedCharacter* mic = loadMic(*host);
    QPointer<FigureWindow> figure = mic->figure();
    QPointer<BalloonWindow> balloon = mic->balloon();
    mic->MoveTo(50, 50);
    mic->Show();
    mic->Speak(u"おつりは 120円になります"_s);
    mic->Hide();
    QTRY_VERIFY_WITH_TIMEOUT(balloon->isVisible(), kPatience);
    host.reset();
    QVERIFY(figure.isNull());
    QVERIFY(balloon.isNull());
    // Whatever was still scheduled must not run now.
    QTest::qWait(300);
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(!window->isVisible());
}

void TestCharacter::balloonSide_data()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QRect>("figure");
    QTest::addColumn<bool>("onRight");
    QTest::newRow("room on the right") << QRect(screen.topLeft() + QPoint(20, 20), QSize(128, 128)) << true;
    QTest::newRow("at the right edge") << QRect(screen.right() - 140, screen.top() + 200, 128, 128) << false;
    QTest::newRow("at the bottom") << QRect(screen.left() + 20, screen.bottom() - 60, 128, 128) << true;
}

void TestCharacter::balloonSide()
{
    QFETCH(QRect, figure);
    QFETCH(bool, onRight);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    BalloonWindow balloon;
    balloon.setText(u"おつりは 120円になります"_s);
    balloon.placeBeside(figure);
    QCOMPARE(balloon.tailOnLeft(), onRight);
    const QRect placed = balloon.geometry();
    if (onRight)
        QVERIFY(placed.left() > figure.center().x());
    else
        QVERIFY(placed.right() < figure.center().x());
    QVERIFY(placed.top() >= screen.top());
    QVERIFY(placed.bottom() <= screen.bottom());
}

void TestCharacter::balloonWrapsLongText()
{
    BalloonWindow balloon;
    balloon.setText(u"りんご"_s);
    const QSize one = balloon.size();
    balloon.setText(QString(40, QChar(u'あ')));
    QVERIFY(balloon.width() < 400);
    QVERIFY(balloon.height() > 2 * one.height());
}

QTEST_MAIN(TestCharacter)
#include "tst_character.moc"
