// The real character under the offscreen platform, with the real voice playing silently: the collection's
// ownership and the Agent factory, the voice's own pause where a phrase is cut, the turn the characters of
// one factory share, the beak, the balloon's shape. The pacing of the requests is tested on a fake clock
// (tst_character_pacing).

#include "animated_character.h"
#include "balloon_window.h"
#include "character.h"
#include "character_host.h"
#include "character_log.h"
#include "fake_pacing.h"
#include "speech_loader.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kFile = Agent::ShopCharacterFile;
const QString kMic = Agent::ShopCharacterId;

// Long enough for any request of these tests to play out on a slow machine.
constexpr int kPatience = 20000;

// The character "mic" of a fresh collection, playing silently whatever devices the machine has.
AnimatedCharacter* loadMic(Characters& characters)
{
    // Load returns nothing, so the character is fetched again by its identifier. The voice is
    // silenced before any request is asked, so no phrase can reach a device.
    characters.Load(kMic, kFile);
    auto* mic = dynamic_cast<AnimatedCharacter*>(characters.Item(kMic));
    if (mic)
        mic->silenceVoice();
    return mic;
}

// The speech module's voice, as the real clock's characters have it, for a character on another clock.
std::unique_ptr<Voice> moduleVoice()
{
    SpeechModule* module = speechModule();
    return module ? module->newVoice() : nullptr;
}

// The character's log lines while captureCharacterLog is installed.
QStringList& characterLines()
{
    // Made on first use and shared by every test of the run, so a test that captures the log
    // clears it first.
    static QStringList lines;
    return lines;
}

// Qt takes a plain function as message handler, which is why the lines go to a static list. While
// it is installed, messages of other categories are dropped, not passed on to the previous
// handler. The category is compared by its text, not by its pointer.
void captureCharacterLog(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String(lcCharacter().categoryName()))
        characterLines() << message;
}

QStringList texts(const QSignalSpy& spy)
{
    // A spy keeps its signals in the order they were emitted, and the first argument of each is
    // the request's text, so the result compares directly with a list of requests.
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
    void missingFileIsQuietByDefault();
    void itemOfUnknownIdIsNull();
    void missingFileLoadsBuiltIn();
    void newerPhraseEndsTheCurrentAtAPause();
    void oneCharacterAtATime();
    void speakShowsBalloonAndMovesBeak();
    void silentSpeechStaysAtLeastMinimum();
    void speechModeIsKept();
    void destroyingCollectionMidSpeechIsSafe();
    void balloonSide_data();
    void balloonSide();
    void balloonWrapsLongText();
    void balloonBreaksBetweenPhrases_data();
    void balloonBreaksBetweenPhrases();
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
    // The missing file is logged at debug level, which is off by default; without this rule there
    // would be nothing to count.
    QLoggingCategory::setFilterRules(u"pipora.character.debug=true"_s);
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
    // The handler and the rules are restored before the comparison, because a failing QCOMPARE
    // returns at once and would leave them set. The next test relies on debug output being off
    // again.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Three loads, two lines: the two hosts of the first factory log one between them, the other
    // factory's host logs its own. A count of 3 would mean the hosts share nothing, 1 that the
    // factories share too much.
    QCOMPARE(characterLines().filter(file).size(), 2);
}

// A missing character file is what every Linux start sees: nothing on the terminal unless asked for.
void TestCharacter::missingFileIsQuietByDefault()
{
    QVERIFY(!lcCharacter().isDebugEnabled());
    QVERIFY(lcCharacter().isInfoEnabled());
    characterLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureCharacterLog);
    // The factory and the collection are temporaries that end with this statement, so whatever
    // they log while being destroyed is captured as well.
    Agent::realCharacters()(u"register"_s)->Load(kMic, u"/nonexistent/pipora-quiet.acs"_s);
    qInstallMessageHandler(previous);
    QCOMPARE(characterLines(), QStringList());
}

void TestCharacter::itemOfUnknownIdIsNull()
{
    CharacterHost host(u"register"_s);
    QCOMPARE(host.Item(kMic), nullptr);
    host.Load(kMic, kFile);
    QVERIFY(host.Item(kMic));
    // With one character loaded, an unknown identifier still gives null; Item does not fall back
    // on the character it has.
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

namespace {

// Asks `mic` for the requests as the log describes them; the place of the last MoveTo, or (-1, -1).
QPoint ask(AnimatedCharacter* mic, const QStringList& requests)
{
    // (-1, -1) stands for no move, so no row may use it as a real place.
    QPoint movedTo(-1, -1);
    for (const QString& request : requests) {
        const QStringList words = request.split(u' ');
        if (words[0] == u"MoveTo") {
            movedTo = QPoint(words[1].toInt(), words[2].toInt());
            mic->MoveTo(movedTo.x(), movedTo.y());
        } else if (words[0] == u"Show") {
            mic->Show();
        } else if (words[0] == u"Speak") {
            // Skips the five letters of "Speak" and one space. The phrase is cut from the whole
            // request and not taken from the split words, so it keeps its own spaces: "Speak りんご
            // 120円" says "りんご 120円".
            mic->Speak(request.mid(6));
        } else {
            // Whatever is none of the three words above is taken as Hide.
            mic->Hide();
        }
    }
    return movedTo;
}

} // namespace

// A phrase asked while another is being said does not wait for all of it: the one being said ends at its next
// pause and the newer one is said whole.
void TestCharacter::newerPhraseEndsTheCurrentAtAPause()
{
    CharacterHost host(u"register"_s);
    AnimatedCharacter* mic = loadMic(host);
    QSignalSpy started(mic, &AnimatedCharacter::requestStarted);
    QSignalSpy finished(mic, &AnimatedCharacter::requestFinished);
    const QString first = u"ぎゅうにゅう 200円、 りんご 120円、 いちご 200円"_s;
    ask(mic, {u"MoveTo 100 100"_s, u"Show"_s, u"Speak "_s + first});
    // A streamed phrase knows its length once its first samples are out.
    QTRY_VERIFY_WITH_TIMEOUT(mic->voice() && mic->voice()->isPlaying() && mic->voice()->durationMs() > 0,
                             kPatience);
    const qint64 firstMs = mic->voice()->durationMs();
    // The real voice tells where its clip may be cut (between its five accent phrases) from its start.
    const QList<qint64> breaks = mic->voice()->breaksMs();
    QCOMPARE(breaks.size(), 5);
    QVERIFY(std::is_sorted(breaks.begin(), breaks.end()) && breaks.front() > 0 && breaks.back() < firstMs);
    QElapsedTimer clock;
    clock.start();
    // A newer phrase no longer than the balloon's minimum, so that it is not waited out for longer.
    ask(mic, {u"Hide"_s, u"MoveTo 100 100"_s, u"Show"_s, u"Speak メロン"_s, u"Hide"_s});
    QTRY_VERIFY_WITH_TIMEOUT(texts(started).contains(u"Speak メロン"_s), kPatience);
    QVERIFY2(clock.elapsed() < firstMs / 2, qPrintable(u"%1 ms of %2"_s.arg(clock.elapsed()).arg(firstMs)));
    QVERIFY(texts(finished).contains(u"Speak "_s + first));
    // The balloon went straight over to the newer phrase.
    QCOMPARE(mic->balloon()->text(), u"メロン"_s);
    QVERIFY(mic->balloon()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!mic->isBusy(), kPatience);
    QVERIFY(!mic->figure()->isVisible());
}

// The register's character and the change screen's are never seen or heard together: the one that begins
// to speak sends the other away with what it still had to say.
void TestCharacter::oneCharacterAtATime()
{
    const Agent::Factory characters = Agent::realCharacters();
    auto registerHost = characters(u"register"_s);
    auto changeHost = characters(u"change"_s);
    AnimatedCharacter* seller = loadMic(*registerHost);
    AnimatedCharacter* cashier = loadMic(*changeHost);
    QSignalSpy sellerStarted(seller, &AnimatedCharacter::requestStarted);
    ask(seller, {u"MoveTo 5 56"_s, u"Show"_s, u"Speak いちご 200円"_s, u"Hide"_s, u"MoveTo 5 56"_s, u"Show"_s,
                 u"Speak メロン 500円"_s, u"Hide"_s});
    QTRY_VERIFY_WITH_TIMEOUT(seller->balloon()->isVisible(), kPatience);
    ask(cashier, {u"MoveTo 700 33"_s, u"Show"_s, u"Speak 700円"_s, u"Hide"_s});
    QTRY_VERIFY_WITH_TIMEOUT(cashier->balloon()->isVisible(), kPatience);
    QVERIFY(!seller->figure()->isVisible());
    QVERIFY(!seller->balloon()->isVisible());
    QVERIFY(!seller->isBusy());
    QVERIFY(!seller->voice()->isPlaying());
    QVERIFY(cashier->voice()->isPlaying());
    // What the register's character still had to say is gone for good.
    QTRY_VERIFY_WITH_TIMEOUT(!cashier->isBusy(), kPatience);
    QCOMPARE(texts(sellerStarted).filter(u"Speak"_s).size(), 1);
    // And the register's next press sends the change screen's character away in turn.
    ask(cashier, {u"Show"_s, u"Speak 代金は 700円です"_s});
    QTRY_VERIFY_WITH_TIMEOUT(cashier->balloon()->isVisible(), kPatience);
    ask(seller, {u"Show"_s, u"Speak いちご 200円"_s});
    QTRY_VERIFY_WITH_TIMEOUT(seller->balloon()->isVisible(), kPatience);
    QVERIFY(!cashier->figure()->isVisible());
    QVERIFY(!cashier->voice()->isPlaying());
}

void TestCharacter::speakShowsBalloonAndMovesBeak()
{
    CharacterHost host(u"register"_s);
    AnimatedCharacter* mic = loadMic(host);
    QSignalSpy frames(mic->figure(), &FigureWindow::frameChanged);
    mic->MoveTo(100, 100);
    mic->Show();
    mic->Speak(u"りんご 120円"_s);
    QTRY_VERIFY_WITH_TIMEOUT(mic->balloon()->isVisible(), kPatience);
    QCOMPARE(mic->balloon()->text(), u"りんご 120円"_s);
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

// The real voice with nothing it can say, paced by a fake clock: the balloon's least time is read off the
// clock instead of being waited out.
void TestCharacter::silentSpeechStaysAtLeastMinimum()
{
    FakePacingClock clock;
    AnimatedCharacter mic(kMic, nullptr, clock, moduleVoice);
    mic.silenceVoice();
    QSignalSpy finished(&mic, &AnimatedCharacter::requestFinished);
    mic.Speak(u"★"_s); // nothing the voice can say: an empty clip
    QVERIFY(mic.voice());
    clock.advance(0);
    QVERIFY(mic.balloon()->isVisible());
    const qint64 shownAt = clock.nowMs();
    // The voice makes its clip on its own thread, in real time: the clock stands still until it is over.
    QTRY_VERIFY_WITH_TIMEOUT(!mic.voice()->isPlaying(), kPatience);
    QCOMPARE(finished.count(), 0);
    QVERIFY(clock.advanceUntil([&finished] { return finished.count() == 1; }));
    QCOMPARE(mic.voice()->durationMs(), 0);
    QVERIFY2(clock.nowMs() - shownAt >= AnimatedCharacter::kMinSpeakMs,
             qPrintable(QString::number(clock.nowMs() - shownAt)));
}

void TestCharacter::speechModeIsKept()
{
    // The real voice, paced by a fake clock that stands still while the voice plays: the balloon's least
    // time and its linger after the voice are not waited out.
    FakePacingClock clock;
    AnimatedCharacter character(kMic, nullptr, clock, moduleVoice);
    AnimatedCharacter* mic = &character;
    mic->silenceVoice();
    QCOMPARE(mic->TTSModeID(), QString());
    mic->setTTSModeID(Agent::JapaneseSpeechMode);
    QCOMPARE(mic->TTSModeID(), Agent::JapaneseSpeechMode);
    // An unknown mode still speaks with the Japanese voice.
    mic->setTTSModeID(u"{unknown}"_s);
    mic->Speak(u"りんご"_s);
    QVERIFY(mic->voice());
    clock.advance(0);
    QVERIFY(mic->voice()->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(mic->voice()->durationMs() > 200, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(!mic->voice()->isPlaying(), kPatience);
    QVERIFY(clock.advanceUntil([mic] { return !mic->isBusy(); }));
}

void TestCharacter::destroyingCollectionMidSpeechIsSafe()
{
    // The factory is a temporary that is gone after this line, so the collection must be able to
    // outlive it.
    auto host = Agent::realCharacters()(u"change"_s);
    AnimatedCharacter* mic = loadMic(*host);
    // A QPointer becomes null when its object is deleted, which lets the test ask about the
    // windows after their owner is gone. The plain pointer mic must not be used after the reset.
    QPointer<FigureWindow> figure = mic->figure();
    QPointer<BalloonWindow> balloon = mic->balloon();
    mic->MoveTo(50, 50);
    mic->Show();
    mic->Speak(u"おつりは 120円になります"_s);
    mic->Hide();
    QTRY_VERIFY_WITH_TIMEOUT(balloon->isVisible(), kPatience);
    host.reset();
    // Both windows must be gone at once, not at some later turn of the event loop, even though a
    // phrase was being said and a Hide was still waiting.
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
    // A figure 128 wide that starts 140 left of the last column ends 13 before it. No balloon fits
    // there, so it has to go to the left.
    QTest::newRow("at the right edge") << QRect(screen.right() - 140, screen.top() + 200, 128, 128) << false;
    // The figure's top is 60 above the last row, so 67 of its 128 rows hang below the screen. A
    // balloon lined up with it must be pushed back up to stay whole.
    QTest::newRow("at the bottom") << QRect(screen.left() + 20, screen.bottom() - 60, 128, 128) << true;
}

void TestCharacter::balloonSide()
{
    QFETCH(QRect, figure);
    QFETCH(bool, onRight);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    BalloonWindow balloon;
    // The text comes first because it decides the balloon's size, which the placing needs.
    balloon.setText(u"おつりは 120円になります"_s);
    balloon.placeBeside(figure);
    // The tail is on the side that faces the figure, so a balloon on the right has it on its left.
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
    // Forty characters without a single space: the balloon can only stay narrow if it breaks lines
    // between characters.
    balloon.setText(QString(40, QChar(u'あ')));
    QVERIFY(balloon.width() < 400);
    // Both heights include the same margins, so being more than twice as high takes at least three
    // lines.
    QVERIFY(balloon.height() > 2 * one.height());
}

// Lines break where a reader pauses: 「あと 100円 / たりないよ」, never 「たりない / よ」.
void TestCharacter::balloonBreaksBetweenPhrases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns"); // the line's width, in full-width characters
    QTest::newRow("too little") << u"あと 100円 たりないよ"_s << 6;
    QTest::newRow("well done") << u"よくできました！ おつりは ぴったり"_s << 7;
    QTest::newRow("count first") << u"おつりを かぞえてから レシートを だしてね"_s << 8;
    QTest::newRow("after a comma") << u"りんごと、パンを ください"_s << 6;
}

void TestCharacter::balloonBreaksBetweenPhrases()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    BalloonWindow balloon;
    const QFontMetrics metrics(balloon.font());
    const int width = metrics.horizontalAdvance(QString(columns, QChar(u'あ')));
    QTextLayout layout(BalloonWindow::keepPhrasesWhole(text, metrics, width), balloon.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << layout.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060));
    }
    layout.endLayout();
    QVERIFY2(lines.size() > 1, qPrintable(lines.join(u'/')));
    // Every line but the last ends at a blank or after a comma; put together they are the text.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(lines[i].endsWith(u' ') || lines[i].endsWith(u'、'), qPrintable(lines.join(u'/')));
    QCOMPARE(lines.join(QString()), text);
}

// The figure and the balloon are widgets, so this test needs the QApplication that QTEST_MAIN
// creates; the guiless variant would not do.
QTEST_MAIN(TestCharacter)
#include "tst_character.moc"
