// The real character's pacing in fake time, with a fake voice: the order of its requests, what folds while it
// waits, how long the balloon stays, where a phrase ends for a newer one, the turn between two characters,
// and that nothing of it runs once it is gone. Each check is to the millisecond and takes none of them.
//
// The fake voice (fake_pacing.h) says a word in 100 ms a character with 200 ms between words, and may be cut
// where each gap begins: 「りんご 120円」 is 300 + 200 + 400 = 900 ms, with a break at 300.

#include "animated_character.h"
#include "balloon_window.h"
#include "fake_pacing.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList texts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

// Asks `mic` for the requests as the log describes them ("MoveTo 205 156", "Show", "Speak りんご", "Hide").
void ask(AnimatedCharacter& mic, const QStringList& requests)
{
    for (const QString& request : requests) {
        const QStringList words = request.split(u' ');
        if (words[0] == u"MoveTo")
            mic.MoveTo(words[1].toInt(), words[2].toInt());
        else if (words[0] == u"Show")
            mic.Show();
        else if (words[0] == u"Speak")
            mic.Speak(request.mid(6));
        else
            mic.Hide();
    }
}

QStringList press(const QString& words)
{
    return {u"MoveTo 205 156"_s, u"Show"_s, u"Speak "_s + words, u"Hide"_s};
}

// One character on a fake clock with a fake voice, and what it did.
struct Stage
{
    FakePacingClock clock;
    FakeVoice::Log said;
    SpeakingTurn turn;
    AnimatedCharacter mic{u"mic"_s, &turn, clock, FakeVoice::maker(clock, said)};
    QSignalSpy started{&mic, &AnimatedCharacter::requestStarted};
    QSignalSpy finished{&mic, &AnimatedCharacter::requestFinished};

    // When (clock ms) each request started, as the log describes it.
    QList<std::pair<qint64, QString>> startedAt;
    Stage()
    {
        QObject::connect(&mic, &AnimatedCharacter::requestStarted, &mic, [this](const QString& request) {
            startedAt.append({clock.nowMs(), request});
        });
    }
    qint64 whenStarted(const QString& request) const
    {
        for (const auto& [at, r] : startedAt)
            if (r == request)
                return at;
        return -1;
    }
    bool playOut()
    {
        return clock.advanceUntil([this] { return !mic.isBusy(); });
    }
};

} // namespace

class TestCharacterPacing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestsPlayInOrder_data();
    void requestsPlayInOrder();
    void waitingRequestsFold_data();
    void waitingRequestsFold();
    void balloonStays_data();
    void balloonStays();
    void phraseBeingSaidIsNotAskedAgain();
    void newerPhraseEndsAtTheNextBreak_data();
    void newerPhraseEndsAtTheNextBreak();
    void newerPhraseWhileTheFirstIsMade();
    void oneCharacterAtATime();
    void callsReturnBeforeAnythingPlays();
    void followsItsScreen_data();
    void followsItsScreen();
    void nothingRunsOnceGone();
};

void TestCharacterPacing::requestsPlayInOrder_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("announcement") << press(u"りんご 120円"_s);
    QTest::newRow("change screen start")
        << QStringList{u"MoveTo 740 40"_s, u"Show"_s, u"Speak 代金は 380円です"_s, u"Hide"_s};
    QTest::newRow("hide while hidden") << QStringList{u"Hide"_s};
    QTest::newRow("speak without showing") << QStringList{u"Speak ひとつもどります"_s};
}

// One request at a time, each played to its end before the next is asked.
void TestCharacterPacing::requestsPlayInOrder()
{
    QFETCH(QStringList, requests);
    Stage stage;
    for (const QString& request : requests) {
        ask(stage.mic, {request});
        QVERIFY(stage.playOut());
    }
    QCOMPARE(texts(stage.started), requests);
    QCOMPARE(texts(stage.finished), requests);
    QVERIFY(!stage.mic.figure()->isVisible());
    QVERIFY(!stage.mic.balloon()->isVisible());
    const QStringList phrases = requests.filter(u"Speak "_s).replaceInStrings(u"Speak "_s, QString());
    QCOMPARE(stage.said, phrases);
}

// Requests asked faster than they play: what still waits folds, the newest phrase wins.
void TestCharacterPacing::waitingRequestsFold_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("played");
    QTest::addColumn<bool>("visibleAtEnd");
    QTest::newRow("three presses at once")
        << press(u"りんご 120円"_s) + press(u"いちご 200円"_s) + press(u"メロン 500円"_s)
        << press(u"メロン 500円"_s) << false;
    QTest::newRow("hide then show") << QStringList{u"Show"_s, u"Hide"_s, u"Show"_s, u"Speak りんご"_s}
                                    << QStringList{u"Show"_s, u"Speak りんご"_s} << true;
    QTest::newRow("show twice, moves between")
        << QStringList{u"Show"_s, u"MoveTo 10 10"_s, u"MoveTo 30 40"_s, u"Show"_s, u"Speak りんご"_s}
        << QStringList{u"MoveTo 30 40"_s, u"Show"_s, u"Speak りんご"_s} << true;
    QTest::newRow("the change screen's checkout, three times")
        << QStringList{u"Show"_s, u"Speak 代金は 380円です"_s, u"Hide"_s,
                       u"Show"_s, u"Speak 代金は 500円です"_s, u"Hide"_s,
                       u"Show"_s, u"Speak 代金は 620円です"_s, u"Hide"_s}
        << QStringList{u"Show"_s, u"Speak 代金は 620円です"_s, u"Hide"_s} << false;
}

void TestCharacterPacing::waitingRequestsFold()
{
    QFETCH(QStringList, requests);
    QFETCH(QStringList, played);
    QFETCH(bool, visibleAtEnd);
    Stage stage;
    ask(stage.mic, requests);
    QVERIFY(stage.playOut());
    QCOMPARE(texts(stage.started), played);
    QCOMPARE(stage.mic.figure()->isVisible(), visibleAtEnd);
}

// The balloon stays as long as the voice and a moment after, and never less than a second.
void TestCharacterPacing::balloonStays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withVoice");
    QTest::addColumn<qint64>("balloonMs");
    QTest::newRow("a product: the voice and the linger")
        << u"りんご 120円"_s << true << qint64(900 + AnimatedCharacter::kLingerMs);
    QTest::newRow("a short word: the least time")
        << u"あ"_s << true << qint64(AnimatedCharacter::kMinSpeakMs);
    QTest::newRow("nothing to say: the least time")
        << u"、"_s << true << qint64(AnimatedCharacter::kMinSpeakMs);
    QTest::newRow("no voice at all: the least time and the linger")
        << u"りんご 120円"_s << false
        << qint64(AnimatedCharacter::kMinSpeakMs + AnimatedCharacter::kLingerMs);
}

void TestCharacterPacing::balloonStays()
{
    QFETCH(QString, text);
    QFETCH(bool, withVoice);
    QFETCH(qint64, balloonMs);
    FakePacingClock clock;
    FakeVoice::Log said;
    AnimatedCharacter mic(u"mic"_s, nullptr, clock, withVoice ? FakeVoice::maker(clock, said) : nullptr);
    mic.Speak(text);
    clock.advance(0);
    QVERIFY(mic.balloon()->isVisible());
    QCOMPARE(mic.balloon()->text(), text);
    clock.advance(balloonMs - 1);
    QVERIFY(mic.balloon()->isVisible());
    clock.advance(1);
    QVERIFY(!mic.balloon()->isVisible());
    QVERIFY(!mic.isBusy());
}

// Pressing again what is being said (a checkout pressed over and over) adds nothing to say.
void TestCharacterPacing::phraseBeingSaidIsNotAskedAgain()
{
    Stage stage;
    const QString words = u"代金は 32767円です"_s;
    ask(stage.mic, {u"Show"_s, u"Speak "_s + words, u"Hide"_s});
    stage.clock.advance(100);
    QVERIFY(stage.mic.balloon()->isVisible());
    for (int i = 0; i < 33; ++i) {
        ask(stage.mic, {u"Show"_s, u"Speak "_s + words, u"Hide"_s});
        stage.clock.advance(10);
    }
    QVERIFY(stage.playOut());
    QCOMPARE(stage.said, QStringList{words});
    QVERIFY(!stage.mic.figure()->isVisible());
}

// A phrase asked while another is being said does not wait for all of it, nor cut it inside a word: the one
// being said ends at its next break, or with its last word, and the newer one is said whole at once.
void TestCharacterPacing::newerPhraseEndsAtTheNextBreak_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<qint64>("askedAt");
    QTest::addColumn<qint64>("endsAt");
    // メロンパン 150円: 500 ms, a gap of 200, 400 ms; breaks at 500.
    QTest::newRow("in the first word: at its end") << u"メロンパン 150円"_s << qint64(160) << qint64(500);
    QTest::newRow("at the break itself") << u"メロンパン 150円"_s << qint64(500) << qint64(500);
    QTest::newRow("in the last word: with it, without the linger")
        << u"メロンパン 150円"_s << qint64(800) << qint64(1100);
    // ぎゅうにゅう 200円、 りんご 120円: 600 | 200 | 400 | 200 | 300 | 200 | 400; breaks at 600, 1200, 1700.
    QTest::newRow("a long phrase: the next of several breaks")
        << u"ぎゅうにゅう 200円、 りんご 120円"_s << qint64(700) << qint64(1200);
}

void TestCharacterPacing::newerPhraseEndsAtTheNextBreak()
{
    QFETCH(QString, first);
    QFETCH(qint64, askedAt);
    QFETCH(qint64, endsAt);
    Stage stage;
    ask(stage.mic, {u"MoveTo 100 100"_s, u"Show"_s, u"Speak "_s + first});
    stage.clock.advance(0);
    const qint64 from = stage.whenStarted(u"Speak "_s + first);
    QCOMPARE(from, 0);
    stage.clock.advance(askedAt);
    ask(stage.mic, {u"Hide"_s, u"MoveTo 100 100"_s, u"Show"_s, u"Speak ぎゅうにゅう 130円"_s, u"Hide"_s});
    if (endsAt > askedAt) {
        stage.clock.advance(endsAt - askedAt - 1);
        QCOMPARE(stage.said, QStringList{first});
        QCOMPARE(stage.mic.balloon()->text(), first);
        stage.clock.advance(1);
    } else {
        stage.clock.advance(0);
    }
    QCOMPARE(stage.whenStarted(u"Speak ぎゅうにゅう 130円"_s), endsAt);
    QCOMPARE(stage.said, (QStringList{first, u"ぎゅうにゅう 130円"_s}));
    // The balloon went straight over to the newer phrase, the figure never leaving between.
    QVERIFY(stage.mic.balloon()->isVisible());
    QCOMPARE(stage.mic.balloon()->text(), u"ぎゅうにゅう 130円"_s);
    QVERIFY(stage.mic.figure()->isVisible());
    QVERIFY(stage.playOut());
    QVERIFY(!stage.mic.figure()->isVisible());
}

// A press that comes while the phrase before it is still being made (its first samples not yet out, as on
// a busy machine) still ends it at its first break once it begins, not at its end.
void TestCharacterPacing::newerPhraseWhileTheFirstIsMade()
{
    FakePacingClock clock;
    FakeVoice::Log said;
    SpeakingTurn turn;
    constexpr int kMadeMs = 40;
    AnimatedCharacter mic(u"mic"_s, &turn, clock, FakeVoice::maker(clock, said, kMadeMs));
    QSignalSpy started(&mic, &AnimatedCharacter::requestStarted);
    mic.Speak(u"メロンパン 150円"_s);
    clock.advance(10);
    QVERIFY(!mic.voice()->durationMs()); // still being made
    mic.Speak(u"ぎゅうにゅう 130円"_s);
    // メロンパン begins at 40 ms; its break is 500 ms on; the next phrase then takes 40 ms to begin.
    clock.advance(kMadeMs + 500 - 10 - 1);
    QCOMPARE(said, QStringList{u"メロンパン 150円"_s});
    clock.advance(1);
    QCOMPARE(said, (QStringList{u"メロンパン 150円"_s, u"ぎゅうにゅう 130円"_s}));
    QVERIFY(clock.advanceUntil([&] { return !mic.isBusy(); }));
    QCOMPARE(texts(started), (QStringList{u"Speak メロンパン 150円"_s, u"Speak ぎゅうにゅう 130円"_s}));
}

// The register's character and the change screen's are never seen or heard together: the one that begins
// to speak sends the other away with what it still had to say.
void TestCharacterPacing::oneCharacterAtATime()
{
    FakePacingClock clock;
    FakeVoice::Log said;
    SpeakingTurn turn;
    AnimatedCharacter seller(u"mic"_s, &turn, clock, FakeVoice::maker(clock, said));
    AnimatedCharacter cashier(u"mic"_s, &turn, clock, FakeVoice::maker(clock, said));
    ask(seller, press(u"いちご 200円"_s) + press(u"メロン 500円"_s));
    clock.advance(100);
    QVERIFY(seller.balloon()->isVisible());
    ask(cashier, {u"MoveTo 700 33"_s, u"Show"_s, u"Speak 代金は 700円です"_s, u"Hide"_s});
    clock.advance(0);
    QVERIFY(cashier.balloon()->isVisible());
    QVERIFY(!seller.figure()->isVisible());
    QVERIFY(!seller.balloon()->isVisible());
    QVERIFY(!seller.isBusy());
    QVERIFY(!seller.voice()->isPlaying());
    QVERIFY(cashier.voice()->isPlaying());
    QVERIFY(clock.advanceUntil([&] { return !cashier.isBusy(); }));
    // What the register's character still had to say is gone for good.
    QCOMPARE(said, (QStringList{u"メロン 500円"_s, u"代金は 700円です"_s}));
    // And the register's next press sends the change screen's character away in turn.
    ask(cashier, {u"Show"_s, u"Speak 代金は 700円です"_s});
    clock.advance(10);
    ask(seller, {u"Show"_s, u"Speak いちご 200円"_s});
    clock.advance(0);
    QVERIFY(seller.balloon()->isVisible());
    QVERIFY(!cashier.figure()->isVisible());
    QVERIFY(!cashier.voice()->isPlaying());
}

void TestCharacterPacing::callsReturnBeforeAnythingPlays()
{
    Stage stage;
    stage.mic.MoveTo(10, 20);
    stage.mic.Show();
    stage.mic.Speak(u"りんご"_s);
    QCOMPARE(stage.started.count(), 0);
    QVERIFY(stage.mic.isBusy());
    QVERIFY(!stage.mic.figure()->isVisible());
    QVERIFY(stage.said.isEmpty());
    stage.clock.advance(0);
    QCOMPARE(stage.said, QStringList{u"りんご"_s});
}

// The character stands beside its screen: moved with it, gone with it.
void TestCharacterPacing::followsItsScreen_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("moved") << u"move"_s;
    QTest::newRow("minimised") << u"minimise"_s;
    QTest::newRow("hidden") << u"hide"_s;
    QTest::newRow("closed") << u"close"_s;
}

void TestCharacterPacing::followsItsScreen()
{
    QFETCH(QString, what);
    QWidget screen;
    screen.setGeometry(40, 40, 500, 300);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    Stage stage;
    AnimatedCharacter& mic = stage.mic;
    mic.standBeside(&screen, {});
    QCOMPARE(mic.figure()->parentWidget(), &screen);
    QCOMPARE(mic.balloon()->parentWidget(), &screen);
    const QPoint anchor = screen.frameGeometry().topLeft() + QPoint(5, 56);
    ask(mic, {u"MoveTo %1 %2"_s.arg(anchor.x()).arg(anchor.y()), u"Show"_s,
              u"Speak ぎゅうにゅう 200円、 りんご 120円"_s, u"Hide"_s});
    stage.clock.advance(100);
    QVERIFY(mic.balloon()->isVisible());
    const QPoint figureOffset = mic.figure()->pos() - screen.pos();
    const QPoint balloonOffset = mic.balloon()->pos() - screen.pos();

    if (what == u"move") {
        screen.move(screen.pos() + QPoint(60, 35));
        QTRY_COMPARE(mic.figure()->pos() - screen.pos(), figureOffset);
        QCOMPARE(mic.balloon()->pos() - screen.pos(), balloonOffset);
        QVERIFY(mic.balloon()->isVisible());
        // A later announcement comes to the same place beside it.
        QVERIFY(stage.playOut());
        const QPoint moved = screen.frameGeometry().topLeft() + QPoint(5, 56);
        ask(mic, {u"MoveTo %1 %2"_s.arg(moved.x()).arg(moved.y()), u"Show"_s, u"Speak りんご"_s});
        stage.clock.advance(10);
        QVERIFY(mic.balloon()->isVisible());
        QCOMPARE(mic.figure()->pos() - screen.pos(), figureOffset);
        return;
    }
    if (what == u"minimise")
        screen.showMinimized();
    else if (what == u"hide")
        screen.hide();
    else
        screen.close();
    QTRY_VERIFY(!mic.figure()->isVisible());
    QVERIFY(!mic.balloon()->isVisible());
    QVERIFY(!mic.isBusy());
    QVERIFY(!mic.voice()->isPlaying());
}

// Destroyed in the middle of what it says: its windows go with it and none of its calls is made later (a
// call into the destroyed character would be a use after free, which the sanitizer build reports).
void TestCharacterPacing::nothingRunsOnceGone()
{
    FakePacingClock clock;
    FakeVoice::Log said;
    auto mic = std::make_unique<AnimatedCharacter>(u"mic"_s, nullptr, clock, FakeVoice::maker(clock, said));
    QPointer<FigureWindow> figure = mic->figure();
    QPointer<BalloonWindow> balloon = mic->balloon();
    ask(*mic, {u"MoveTo 50 50"_s, u"Show"_s, u"Speak おつりは 120円になります"_s, u"Hide"_s});
    clock.advance(150);
    QVERIFY(balloon->isVisible());
    mic->Speak(u"りんご"_s); // a cut waits for the next break
    mic.reset();
    QVERIFY(figure.isNull());
    QVERIFY(balloon.isNull());
    clock.advance(10000);
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY(!window->isVisible());
}

QTEST_MAIN(TestCharacterPacing)
#include "tst_character_pacing.moc"
