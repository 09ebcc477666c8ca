// "A customer comes" without any screen: which products the customer still wants as the child presses them,
// a product taken back, かいけい before everything is there, the customer's money, the checks of the tray
// (right, too little, too much, not the fewest), the answer after two misses, watching at the first levels,
// the level moving and a round of five.

#include "customer_lesson.h"

#include "counting.h"
#include "shop_model.h"
#include "texts.h"

#include <QTest>

using namespace CustomerLesson;

namespace {

// A customer at `level` who asks for りんご (slot 1, 100円) and パン (slot 3, 280円): 380円, paid with
// 1000円.
State asking(int level = 9)
{
    State state;
    state.progress.level = level;
    state.round = Lessons::Round{};
    state.stage = Stage::Asking;
    state.task.items = {{1, QStringLiteral("りんご"), 100}, {3, QStringLiteral("パン"), 280}};
    state.task.total = 380;
    state.task.paid = 1000;
    state.task.change = 620;
    state.task.request = texts::lessons::request({QStringLiteral("りんご"), QStringLiteral("パン")});
    state.task.paySpeech = texts::lessons::payWith(state.task.paid);
    return state;
}

// The shop serves `state` (the test keeps it).
void serving(State& state, ShopState& shop)
{
    shop.CustomerComes = true;
    shop.Customer = std::shared_ptr<State>(&state, [](State*) {});
}

// The customer above at the change screen: its sale on the till, its money handed over and (past the
// watching levels) the child counting.
void paying(State& state, ShopState& shop)
{
    serving(state, shop);
    state.stage = Stage::Paying;
    shop.SaleTotal = state.task.total;
    QCOMPARE(HandOver(state, shop), std::optional<QString>(texts::lessons::payWith(1000)));
    QCOMPARE(shop.Tendered, Amount(1000));
    QVERIFY(Counting::Calculate(shop));
}

// "500 100 10 10" into the tray, one piece of each yen named.
void lay(ShopState& shop, const QString& text)
{
    for (const QString& yen : text.split(u' ', Qt::SkipEmptyParts))
        QVERIFY(Counting::Put(shop, yen.toInt()));
}

QList<int> slotsOf(const QList<Lessons::Item>& items)
{
    QList<int> slots;
    for (const Lessons::Item& item : items)
        slots << item.slot;
    return slots;
}

} // namespace

class TestCustomerLesson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pressingProducts_data()
    {
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<QList<bool>>("takenBack");
        QTest::addColumn<QList<int>>("stillWanted");
        QTest::addColumn<bool>("allThere");
        QTest::addColumn<QString>("lastSpeech");

        const QString again = texts::lessons::NotThisOne;
        QTest::newRow("both, in any order") << QList<int>{3, 1} << QList<bool>{false, false} << QList<int>{}
                                            << true << texts::lessons::AllThere;
        QTest::newRow("one of two: nothing more said")
            << QList<int>{1} << QList<bool>{false} << QList<int>{3} << false << QString();
        QTest::newRow("one it did not ask for")
            << QList<int>{2} << QList<bool>{true} << QList<int>{1, 3} << false
            << again + QStringLiteral("りんごと パンを ください");
        QTest::newRow("the same one twice: asks for the rest")
            << QList<int>{1, 1} << QList<bool>{false, true} << QList<int>{3} << false
            << again + QStringLiteral("パンを ください");
        QTest::newRow("one more once all are there")
            << QList<int>{1, 3, 6} << QList<bool>{false, false, true} << QList<int>{} << false
            << again + texts::lessons::AllThere;
    }
    void pressingProducts()
    {
        QFETCH(QList<int>, presses);
        QFETCH(QList<bool>, takenBack);
        QFETCH(QList<int>, stillWanted);
        QFETCH(bool, allThere);
        QFETCH(QString, lastSpeech);

        State state = asking();
        Pressed pressed;
        for (int i = 0; i < presses.size(); ++i) {
            pressed = Press(state, presses.at(i));
            QCOMPARE(pressed.takeBack, takenBack.at(i));
        }
        QCOMPARE(slotsOf(StillWanted(state)), stillWanted);
        QCOMPARE(pressed.allThere, allThere);
        QCOMPARE(pressed.speech, lastSpeech);
        QCOMPARE(state.stage, Stage::Asking);
    }

    // The child's own step back and a cleared sale put products back on the customer's list; かいけい waits
    // for all of them and says which are missing.
    void checkoutWaitsForEverything()
    {
        State state = asking();
        QCOMPARE(Checkout(state), std::optional<QString>(texts::lessons::NotAllThere +
                                                         QStringLiteral("りんごと パンを ください")));
        Press(state, 1);
        Press(state, 3);
        SteppedBack(state);
        QCOMPARE(slotsOf(StillWanted(state)), QList<int>{3});
        QCOMPARE(Checkout(state),
                 std::optional<QString>(texts::lessons::NotAllThere + QStringLiteral("パンを ください")));
        Press(state, 3);
        SaleCleared(state);
        QCOMPARE(slotsOf(StillWanted(state)), (QList<int>{1, 3}));
        Press(state, 3);
        Press(state, 1);
        QCOMPARE(state.stage, Stage::Asking);
        QCOMPARE(Checkout(state), std::nullopt);
        QCOMPARE(state.stage, Stage::Paying);
        // At the change screen the register's presses are no longer the customer's.
        QCOMPARE(Press(state, 2).takeBack, false);
        QCOMPARE(Checkout(state), std::nullopt);
    }

    void priceOfTheTask()
    {
        const State state = asking();
        QCOMPARE(PriceOf(state, 3, 999), Amount(280));
        QCOMPARE(PriceOf(state, 2, 999), Amount(999));
    }

    void checkingTheTray_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("tray");
        QTest::addColumn<bool>("served");
        QTest::addColumn<QString>("speech");

        QTest::newRow("right") << 9 << "500 100 10 10" << true << texts::changeScreen::countedRight(620);
        QTest::newRow("too little") << 9 << "500 100 10" << false << texts::shopModel::stillMissing(10);
        QTest::newRow("too much") << 9 << "500 100 50" << false << texts::changeScreen::tooMuch(30);
        QTest::newRow("right in more pieces, none asked for")
            << 9 << "100 100 100 100 100 100 10 10" << true << texts::changeScreen::countedRight(620);
        QTest::newRow("not the fewest, where they are asked for")
            << 15 << "100 100 100 100 100 100 10 10" << false << texts::lessons::FewerPieces;
        QTest::newRow("the fewest, praised")
            << 15 << "500 100 10 10" << true
            << texts::changeScreen::countedRight(620) + u' ' + texts::lessons::FewestPieces;
    }
    void checkingTheTray()
    {
        QFETCH(int, level);
        QFETCH(QString, tray);
        QFETCH(bool, served);
        QFETCH(QString, speech);

        State state = asking(level);
        ShopState shop;
        paying(state, shop);
        QVERIFY(ChildCounts(state));
        QCOMPARE(shop.Count.stage, ChangeCount::Stage::Counting);
        lay(shop, tray);
        const std::optional<Checked> checked = CheckTray(state, shop);
        QVERIFY(checked);
        QCOMPARE(checked->served, served);
        QCOMPARE(checked->answerShown, false);
        QCOMPARE(checked->speech, speech);
        QCOMPARE(state.stage, served ? Stage::Served : Stage::Paying);
        // The receipt waits for a change counted right.
        QCOMPARE(bool(ShopModel::FinishSale(shop)), served);
    }

    // The second miss shows the answer laid out, counted on from the total; the receipt can be made.
    void answerAfterTwoMisses()
    {
        State state = asking(9);
        ShopState shop;
        paying(state, shop);
        lay(shop, QStringLiteral("500"));
        QVERIFY(!CheckTray(state, shop)->served);
        const std::optional<Checked> second = CheckTray(state, shop);
        QVERIFY(second->served);
        QVERIFY(second->answerShown);
        QVERIFY(second->laidOut);
        QCOMPARE(second->laidOut->change, Amount(620));
        QCOMPARE(second->speech, texts::lessons::ChangeCountedOn + Lessons::CountOn(380, 1000)->speech);
        QVERIFY(second->tried.showAnswer);
        QCOMPARE(state.stage, Stage::Served);
        QVERIFY(ShopModel::FinishSale(shop));
    }

    // こたえ is the answer shown at once: the task counts as missed.
    void answerAsked()
    {
        State state = asking(9);
        ShopState shop;
        paying(state, shop);
        const std::optional<Checked> shown = ShowAnswer(state, shop);
        QVERIFY(shown && shown->answerShown);
        QCOMPARE(state.progress.missedInRow, 1);
        QCOMPARE(CheckTray(state, shop), std::nullopt); // nothing to check any more
    }

    // At the first two levels the till works the change out and the child watches; the receipt waits for it.
    void watchingAtTheFirstLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("watching");
        QTest::newRow("level 1") << 1 << true;
        QTest::newRow("level 2") << 2 << true;
        QTest::newRow("level 3") << 3 << false;
        QTest::newRow("top level") << int(Lessons::Levels().size()) << false;
    }
    void watchingAtTheFirstLevels()
    {
        QFETCH(int, level);
        QFETCH(bool, watching);
        QCOMPARE(Watching(Lessons::LevelNumbered(level)), watching);
        State state = asking(level);
        ShopState shop;
        serving(state, shop);
        state.stage = Stage::Paying;
        shop.SaleTotal = state.task.total;
        HandOver(state, shop);
        QCOMPARE(ChildCounts(state), !watching);
        QVERIFY(!ShopModel::FinishSale(shop)); // neither counted nor watched yet
        const Outcome<Counting::Calculation> out = Counting::Calculate(shop);
        QVERIFY(out);
        QCOMPARE(out->counting, !watching);
        if (watching) {
            QVERIFY(Watched(state));
            QCOMPARE(state.stage, Stage::Served);
            QVERIFY(ShopModel::FinishSale(shop));
        }
    }

    // Three customers served right at the first try move up a step; three answers shown in a row move down.
    void levelMoves()
    {
        State state = asking(9);
        for (int i = 1; i <= 3; ++i) {
            state.stage = Stage::Asking;
            ShopState shop;
            paying(state, shop);
            lay(shop, QStringLiteral("500 100 10 10"));
            const std::optional<Checked> checked = CheckTray(state, shop);
            QCOMPARE(checked->tried.move, i == 3 ? Lessons::Move::Up : Lessons::Move::Stay);
        }
        QCOMPARE(state.progress.level, 10);
        for (int i = 1; i <= 3; ++i) {
            state.stage = Stage::Asking;
            ShopState shop;
            paying(state, shop);
            QCOMPARE(ShowAnswer(state, shop)->tried.move, i == 3 ? Lessons::Move::Down : Lessons::Move::Stay);
        }
        QCOMPARE(state.progress.level, 9);
    }

    // The tray holds the top levels' 5000- and 10000-yen bills too: the fewest pieces are counted in the
    // level's own money.
    void trayLevelWithTheLargeBills()
    {
        const Lessons::Level top = TrayLevel(Lessons::LevelNumbered(int(Lessons::Levels().size())));
        QCOMPARE(top.money, (QList<int>{1, 5, 10, 50, 100, 500, 1000, 5000, 10000}));
        QVERIFY(top.fewestPieces);
    }

    // Five customers, the last says goodbye; the next one begins a new round at its first customer, and a
    // level chosen in the menu starts the progress there.
    void roundOfFive()
    {
        const QList<Lessons::Product> products = {{QStringLiteral("りんご"), 10},
                                                  {QStringLiteral("パン"), 20}};
        Lessons::SeededRandom random(7);
        State state;
        QStringList words;
        for (int i = 1; i <= Lessons::RoundLength; ++i) {
            QCOMPARE(Arrive(state, products, 3, random).startsWith(texts::lessons::CustomerHello), true);
            QCOMPARE(state.round.customer, i);
            QCOMPARE(Leave(state), std::nullopt); // not served yet
            state.stage = Stage::Served;
            words << *Leave(state);
            QCOMPARE(state.stage, Stage::Away);
        }
        QCOMPARE(words, (QStringList{texts::lessons::Thanks, texts::lessons::Thanks, texts::lessons::Thanks,
                                     texts::lessons::Thanks, texts::lessons::Goodbye}));
        QVERIFY(state.round.over);
        state.progress.rightInRow = 2;
        Arrive(state, products, 3, random);
        QCOMPARE(state.round.customer, 1);
        QVERIFY(!state.round.over);
        QCOMPARE(state.progress.rightInRow, 2); // the same level goes on
        Arrive(state, products, 99, random);
        QCOMPARE(state.progress.level, int(Lessons::Levels().size()));
        QCOMPARE(state.progress.rightInRow, 0);
        QCOMPARE(state.task.items.size() >= 1, true);
    }
};

QTEST_GUILESS_MAIN(TestCustomerLesson)
#include "tst_customer_lesson.moc"
