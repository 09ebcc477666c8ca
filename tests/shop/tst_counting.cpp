// Counting the change out in practice, without any screen: the tray, the check, the answer, and when a
// receipt may be made.

#include "counting.h"
#include "customer_lesson.h"
#include "shop_model.h"

#include <QTest>

namespace {

using Stage = ChangeCount::Stage;

// A level whose tray offers every kind of money and does not ask for the fewest pieces.
constexpr int EveryKind = 14;

// A sale of `total` with `tendered` handed over, practice on at `level`, けいさん pressed.
ShopState counting(int total, int tendered, int level = EveryKind)
{
    ShopState m;
    m.SaleTotal = static_cast<qint16>(total);
    m.Tendered = static_cast<qint16>(tendered);
    m.CountChange = true;
    m.LessonLevels.at(Counting::CountingLesson) = level;
    const Outcome<Counting::Calculation> out = Counting::Calculate(m);
    Q_ASSERT(out && out->counting);
    return m;
}

// "+100" puts a 100-yen piece into the tray, "-100" takes one back.
void lay(ShopState& m, const QString& script)
{
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        const int yen = step.mid(1).toInt();
        if (step.startsWith(u'+'))
            (void)Counting::Put(m, yen);
        else
            Counting::TakeBack(m, yen);
    }
}

// One sale of the counting practice: 90円 paid with 100円, its change of 10円 tried as `tries` says ("r" the
// right 10-yen coin and できた, "w" できた on an empty tray, "a" こたえ, "x" クリア: the count forgotten),
// then the receipt. Answers how many answers a second miss showed.
int practiseSale(ShopState& m, const QString& tries)
{
    m.SaleTotal = 90;
    m.Tendered = 100;
    int shown = 0;
    if (!Counting::Calculate(m))
        return -1;
    for (const QChar t : tries) {
        if (t == u'r') {
            (void)Counting::Put(m, 10);
            (void)Counting::CheckTray(m);
        } else if (t == u'w') {
            const std::optional<Counting::Check> check = Counting::CheckTray(m);
            shown += check && check->answer ? 1 : 0;
        } else if (t == u'a') {
            (void)Counting::ShowAnswer(m);
        } else if (t == u'x') {
            Counting::Forget(m);
        }
    }
    Counting::Forget(m);
    return shown;
}

} // namespace

class TestCounting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tray keeps a count of each kind and their sum; taking back what is not there, or money the tray
    // has no place for, changes nothing.
    void trayKeepsCountsAndSum_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("tray"); // counts of 1, 5, 10, 50, 100, 500, 1000, 5000, 10000
        QTest::addColumn<int>("sum");
        QTest::newRow("nothing") << "" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0} << 0;
        QTest::newRow("every kind") << "+1 +5 +10 +50 +100 +500 +1000 +5000 +10000"
                                    << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1} << 16666;
        QTest::newRow("grouped") << "+100 +10 +100 +10 +100" << QList<int>{0, 0, 2, 0, 3, 0, 0, 0, 0} << 320;
        QTest::newRow("taken back") << "+100 +100 -100" << QList<int>{0, 0, 0, 0, 1, 0, 0, 0, 0} << 100;
        QTest::newRow("taken back to none") << "+50 -50" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0} << 0;
        QTest::newRow("nothing to take back") << "+10 -100 -5" << QList<int>{0, 0, 1, 0, 0, 0, 0, 0, 0} << 10;
        QTest::newRow("no such money") << "+2 +20000 +10" << QList<int>{0, 0, 1, 0, 0, 0, 0, 0, 0} << 10;
    }
    void trayKeepsCountsAndSum()
    {
        QFETCH(QString, script);
        QFETCH(QList<int>, tray);
        ShopState m = counting(620, 1000);
        lay(m, script);
        QCOMPARE(QList<int>(m.Count.tray.begin(), m.Count.tray.end()), tray);
        QTEST(int(m.Count.traySum.value()), "sum");
        QCOMPARE(m.Count.stage, Stage::Counting);
        QCOMPARE(m.Tendered, Amount(1000)); // the tray is the shop's money, not the customer's
    }

    // The tray holds any change the till allows, and refuses only a sum past the amount range.
    void trayRange()
    {
        ShopState m = counting(0, 32767);
        QCOMPARE(m.Count.change, Amount(32767));
        for (int i = 0; i < 32; ++i)
            QVERIFY(Counting::Put(m, 1000));
        lay(m, "+500 +100 +100 +50 +10 +5 +1 +1");
        QCOMPARE(m.Count.traySum, Amount(32767));
        const Outcome<Amount> refused = Counting::Put(m, 1);
        QVERIFY(!refused);
        QCOMPARE(refused.refusal().kind, Refusal::Kind::TrayOutOfRange);
        QCOMPARE(refused.refusal().message, "これいじょう おつりに いれられません");
        QCOMPARE(m.Count.traySum, Amount(32767));
        QCOMPARE(m.Count.tray.at(0), 2);
        QCOMPARE(Counting::CheckTray(m)->result, Counting::Check::Result::Exact);
    }

    // The tray offers the money of the level the child counts at: its own where it makes the change and the
    // change is within the level's amounts; beside it, for a change of her own sale past them, the kinds the
    // fewest pieces of that change take. A piece the tray does not offer is not taken.
    void trayOffersTheLevelsMoney_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("tendered");
        QTest::addColumn<QList<int>>("kinds");
        QTest::newRow("10-yen coins") << 1 << 70 << 100 << QList<int>{10};
        QTest::newRow("and 50") << 2 << 30 << 100 << QList<int>{10, 50};
        QTest::newRow("with 1 and 5 yen") << 3 << 37 << 100 << QList<int>{1, 5, 10, 50};
        QTest::newRow("to 500") << 5 << 120 << 500 << QList<int>{10, 50, 100};
        QTest::newRow("the 1000-yen bill") << 9 << 300 << 1000 << QList<int>{10, 50, 100, 500, 1000};
        QTest::newRow("the 5000-yen bill") << 12 << 1200 << 5000 << QList<int>{10, 50, 100, 500, 1000, 5000};
        QTest::newRow("every kind at the top")
            << 15 << 1083 << 10000 << QList<int>{1, 5, 10, 50, 100, 500, 1000, 5000, 10000};
        QTest::newRow("no change") << 1 << 100 << 100 << QList<int>{10};
        QTest::newRow("a 5-yen change at the 10-yen level") << 1 << 95 << 100 << QList<int>{5, 10};
        QTest::newRow("a change past the level") << 1 << 620 << 1000 << QList<int>{10, 50, 100};
        QTest::newRow("3000 at the 10-yen level") << 1 << 1000 << 4000 << QList<int>{10, 1000};
        QTest::newRow("9000 at the bill's level")
            << 9 << 1000 << 10000 << QList<int>{10, 50, 100, 500, 1000, 5000};
    }
    void trayOffersTheLevelsMoney()
    {
        QFETCH(int, level);
        QFETCH(int, total);
        QFETCH(int, tendered);
        QFETCH(QList<int>, kinds);
        ShopState m = counting(total, tendered, level);
        QCOMPARE(m.Count.kinds, kinds);
        QCOMPARE(m.Count.fewestAsked, Lessons::LevelNumbered(level).fewestPieces);
        // The level's change can be laid in what is offered.
        QVERIFY(Lessons::FewestPieces(m.Count.change.value(), kinds));
        int sum = 0;
        for (const int yen : ChangeCount::Pieces) {
            const bool offered = kinds.contains(yen);
            QCOMPARE(Counting::Offered(m.Count, yen), offered);
            QCOMPARE(*Counting::Put(m, yen), Amount(static_cast<qint16>(sum += offered ? yen : 0)));
        }
    }

    // できた at a level: too little, too much, and at the levels that ask for it, the fewest pieces of the
    // money the tray offers (the top levels' bills among them); right is praised there for the fewest.
    void checkAtLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("tendered");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("speech");
        using R = Counting::Check::Result;
        const QString praise = QStringLiteral(" いちばん すくない まいすうだね。すごい！");
        const QString fewer = QStringLiteral("もっと すくない まいすうでも できるよ");
        QTest::newRow("fewest asked, fewest laid")
            << 4 << 37 << 100 << "+50 +10 +1 +1 +1" << int(R::Exact)
            << QStringLiteral("ぴったり！ おつりは 63円。よくできました") + praise;
        QTest::newRow("fewest asked, more laid")
            << 4 << 37 << 100 << "+10 +10 +10 +10 +10 +10 +1 +1 +1" << int(R::NotFewest) << fewer;
        QTest::newRow("fewest not asked, more laid")
            << 3 << 37 << 100 << "+10 +10 +10 +10 +10 +10 +1 +1 +1" << int(R::Exact)
            << "ぴったり！ おつりは 63円。よくできました";
        QTest::newRow("too little") << 4 << 37 << 100 << "+50" << int(R::TooLittle) << "あと 13円 たりないよ";
        QTest::newRow("too much") << 4 << 37 << 100 << "+50 +50" << int(R::TooMuch) << "37円 おおいよ";
        QTest::newRow("top level, with the 5000-yen bill")
            << 15 << 1083 << 10000 << "+5000 +1000 +1000 +1000 +500 +100 +100 +100 +100 +10 +5 +1 +1"
            << int(R::Exact) << QStringLiteral("ぴったり！ おつりは 8917円。よくできました") + praise;
        QTest::newRow("top level, 1000-yen bills for the 5000")
            << 15 << 1083 << 10000
            << "+1000 +1000 +1000 +1000 +1000 +1000 +1000 +1000 +500 +100 +100 +100 +100 +10 +5 +1 +1"
            << int(R::NotFewest) << fewer;
        QTest::newRow("own change past the level, in the bills offered")
            << 8 << 1000 << 4000 << "+1000 +1000 +1000" << int(R::Exact)
            << QStringLiteral("ぴったり！ おつりは 3000円。よくできました") + praise;
        QTest::newRow("own change past the level, in its coins")
            << 8 << 1000 << 4000 << "+500 +500 +500 +500 +500 +500" << int(R::NotFewest) << fewer;
    }
    void checkAtLevel()
    {
        QFETCH(int, level);
        QFETCH(int, total);
        QFETCH(int, tendered);
        QFETCH(QString, script);
        QFETCH(int, result);
        ShopState m = counting(total, tendered, level);
        lay(m, script);
        const std::optional<Counting::Check> check = Counting::CheckTray(m);
        QVERIFY(check);
        QCOMPARE(int(check->result), result);
        QTEST(check->speech, "speech");
        const bool exact = result == int(Counting::Check::Result::Exact);
        QCOMPARE(check->changeText, exact ? m.Count.change.spaced() : QStringLiteral("？"));
        QCOMPARE(m.Count.stage, exact ? Stage::Shown : Stage::Counting);
    }

    // こたえ lays the change out in the money the tray offered, as the child could have laid it.
    void answerInTheLevelsMoney_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("tendered");
        QTest::addColumn<QList<Tendering::Place>>("places");
        const Tendering::Place ten{10, 1}, fifty{50, 1};
        QTest::newRow("10-yen coins") << 1 << 20 << 100 << QList<Tendering::Place>(8, ten);
        QTest::newRow("and 50") << 2 << 20 << 100 << (QList<Tendering::Place>{fifty, ten, ten, ten});
        QTest::newRow("the 5000-yen bill")
            << 15 << 1000 << 10000
            << (QList<Tendering::Place>{{5000, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}});
        QTest::newRow("more than the grid: a place a kind")
            << 1 << 0 << 100 << (QList<Tendering::Place>{{10, 10}});
    }
    void answerInTheLevelsMoney()
    {
        QFETCH(int, level);
        QFETCH(int, total);
        QFETCH(int, tendered);
        ShopState m = counting(total, tendered, level);
        const std::optional<Counting::Calculation> answer = Counting::ShowAnswer(m);
        QVERIFY(answer);
        QTEST(answer->places, "places");
    }

    // The counting practice's level from one sale to the next: a sale's change is a task, each wrong できた a
    // miss and こたえ a task missed. Three right at the first try in a row move up, the second miss shows the
    // answer, three missed tasks in a row move down; a count forgotten (クリア) is no task at all.
    void practiceLevelMoves_data()
    {
        QTest::addColumn<int>("level");         // the menu's level at the first sale
        QTest::addColumn<QString>("sales");     // the tries of each sale, apart (practiseSale)
        QTest::addColumn<QList<int>>("levels"); // the menu's level after each sale
        QTest::addColumn<int>("answersShown");  // by second misses
        const int top = int(Lessons::Levels().size());
        QTest::newRow("three right") << 3 << "r r r" << QList<int>{3, 3, 4} << 0;
        QTest::newRow("six right, two steps") << 3 << "r r r r r r" << QList<int>{3, 3, 4, 4, 4, 5} << 0;
        QTest::newRow("not above the top") << top << "r r r" << QList<int>{top, top, top} << 0;
        QTest::newRow("right after a miss breaks the run")
            << 3 << "r r wr r r r" << QList<int>{3, 3, 3, 3, 3, 4} << 0;
        QTest::newRow("the second miss shows the answer") << 3 << "ww" << QList<int>{3} << 1;
        QTest::newRow("three answers shown move down") << 3 << "ww ww ww" << QList<int>{3, 3, 2} << 3;
        QTest::newRow("こたえ is a task missed") << 3 << "a a a" << QList<int>{3, 3, 2} << 0;
        QTest::newRow("a miss, then こたえ") << 3 << "wa wa wa" << QList<int>{3, 3, 2} << 0;
        QTest::newRow("missed and shown mixed") << 3 << "a ww wa" << QList<int>{3, 3, 2} << 1;
        QTest::newRow("a right task breaks the missed run")
            << 3 << "a a r a a" << QList<int>{3, 3, 3, 3, 3} << 0;
        QTest::newRow("right after one miss breaks the missed run too")
            << 3 << "a a wr a a" << QList<int>{3, 3, 3, 3, 3} << 0;
        QTest::newRow("never below the first") << 1 << "a a a" << QList<int>{1, 1, 1} << 0;
        QTest::newRow("down, then up again") << 5 << "a a a r r r" << QList<int>{5, 5, 4, 4, 4, 5} << 0;
        QTest::newRow("a forgotten count keeps the run") << 3 << "r r wx r" << QList<int>{3, 3, 3, 4} << 0;
        QTest::newRow("a miss before クリア is forgotten") << 3 << "wx w" << QList<int>{3, 3} << 0;
    }
    void practiceLevelMoves()
    {
        QFETCH(int, level);
        QFETCH(QString, sales);
        ShopState m;
        m.CountChange = true;
        m.LessonLevels.at(Counting::CountingLesson) = level;
        QList<int> levels;
        int shown = 0;
        for (const QString& sale : sales.split(u' ')) {
            const int answers = practiseSale(m, sale);
            QVERIFY(answers >= 0);
            shown += answers;
            levels << m.LessonLevels.at(Counting::CountingLesson);
        }
        QTEST(levels, "levels");
        QTEST(shown, "answersShown");
        // The customer's and the paying lesson's levels are theirs.
        QCOMPARE(m.LessonLevels.at(1), 1);
        QCOMPARE(m.LessonLevels.at(2), 1);
    }

    // What a try of the practice answers: whose level it moved, and at the second miss the answer shown as
    // こたえ shows it and said counted on, never with a scolding word.
    void practiceTries()
    {
        ShopState m = counting(620, 1000);
        m.LevelsOf = 7;
        const std::optional<Counting::Check> first = Counting::CheckTray(m);
        QVERIFY(first && first->practised && !first->answer);
        QCOMPARE(first->speech, "あと 380円 たりないよ");
        QVERIFY(!first->practised->tried.taskDone);
        lay(m, "+100");
        const std::optional<Counting::Check> second = Counting::CheckTray(m);
        QVERIFY(second && second->practised && second->answer);
        QCOMPARE(int(second->result), int(Counting::Check::Result::TooLittle));
        QVERIFY(second->practised->tried.showAnswer);
        QCOMPARE(second->answer->speech,
                 "おつりは こうやって かぞえるよ。620円に 30円で 650円、50円で 700円、"
                 "300円で 1000円。おつりは 380円です");
        QCOMPARE(second->changeText, " 380");
        QCOMPARE(second->answer->places.size(), 7);
        QCOMPARE(Counting::ViewOf(m.Count), Counting::View::LaidOut);
        QVERIFY(!Counting::CheckTray(m)); // the task is over
        // The progress began for the guest (LevelsOf was 0 at けいさん): her level moves, not child 7's.
        QCOMPARE(second->practised->child, 0);
    }

    // The practice's runs start afresh at the menu's level when another level is chosen there or another
    // child plays; a customer's change leaves them alone.
    void practiceStartsAfresh_data()
    {
        QTest::addColumn<QString>("between"); // l another level chosen, c another child, n nothing
        QTest::addColumn<int>("after");       // the menu's level after one more right count
        QTest::newRow("nothing between") << "n" << 4;
        QTest::newRow("another level chosen") << "l" << 8;
        QTest::newRow("another child") << "c" << 3;
    }
    void practiceStartsAfresh()
    {
        QFETCH(QString, between);
        ShopState m;
        m.CountChange = true;
        m.LessonLevels.at(Counting::CountingLesson) = 3;
        QCOMPARE(practiseSale(m, "r"), 0);
        QCOMPARE(practiseSale(m, "r"), 0);
        if (between == u"l")
            m.LessonLevels.at(Counting::CountingLesson) = 8;
        if (between == u"c")
            m.LevelsOf = 2; // her own level is 3 too, read by the register
        QCOMPARE(practiseSale(m, "r"), 0);
        QTEST(m.LessonLevels.at(Counting::CountingLesson), "after");
        QCOMPARE(m.Practice->of, m.LevelsOf);
    }

    void practiceLeavesCustomersAlone()
    {
        ShopState m;
        m.CountChange = false;
        m.LessonLevels.at(Counting::CountingLesson) = 3;
        m.Customer = std::make_shared<CustomerLesson::State>();
        m.Customer->progress.level = 5;
        m.Customer->stage = CustomerLesson::Stage::Paying;
        QVERIFY(CustomerLesson::ChildCounts(*m.Customer));
        m.SaleTotal = 90;
        m.Tendered = 100;
        QVERIFY(Counting::Calculate(m));
        QCOMPARE(m.Count.practiceLevel, 0);
        const std::optional<Counting::Check> check = Counting::CheckTray(m);
        QVERIFY(check && !check->practised);
        QVERIFY(Counting::ShowAnswer(m) && !m.Practice);
        QCOMPARE(m.LessonLevels.at(Counting::CountingLesson), 3);
    }

    void check_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("difference");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("changeText");
        using R = Counting::Check::Result;
        QTest::newRow("exact") << 620 << "+100 +100 +100 +50 +10 +10 +10" << int(R::Exact) << 0
                               << "ぴったり！ おつりは 380円。よくできました"
                               << " 380";
        QTest::newRow("too little") << 620 << "+100 +100 +100 +50" << int(R::TooLittle) << 30
                                    << "あと 30円 たりないよ"
                                    << "？";
        QTest::newRow("too much") << 620 << "+100 +100 +100 +100 +10 +10 +10" << int(R::TooMuch) << 50
                                  << "50円 おおいよ"
                                  << "？";
        QTest::newRow("empty tray") << 620 << "" << int(R::TooLittle) << 380 << "あと 380円 たりないよ"
                                    << "？";
        QTest::newRow("with 1 and 5 yen") << 872 << "+100 +10 +10 +5 +1 +1 +1" << int(R::Exact) << 0
                                          << "ぴったり！ おつりは 128円。よくできました"
                                          << " 128";
        QTest::newRow("no change, empty tray")
            << 1000 << "" << int(R::Exact) << 0 << "ぴったり！ おつりは 0円。よくできました"
            << " 0";
    }
    void check()
    {
        QFETCH(int, total);
        QFETCH(QString, script);
        QFETCH(int, result);
        ShopState m = counting(total, 1000);
        lay(m, script);
        const std::optional<Counting::Check> check = Counting::CheckTray(m);
        QVERIFY(check);
        QCOMPARE(int(check->result), result);
        QTEST(int(check->difference.value()), "difference");
        QTEST(check->speech, "speech");
        QTEST(check->changeText, "changeText");
        const bool exact = result == int(Counting::Check::Result::Exact);
        QCOMPARE(m.Count.stage, exact ? Stage::Shown : Stage::Counting);
        QCOMPARE(Counting::ViewOf(m.Count), exact ? Counting::View::CountedRight : Counting::View::Counting);
        // Right or not, the tray stays as the child laid it; once right it takes nothing more.
        const Amount sum = m.Count.traySum;
        QCOMPARE(bool(Counting::Put(m, 10)), true);
        QCOMPARE(m.Count.traySum, exact ? sum : Amount(static_cast<qint16>(sum.value() + 10)));
    }

    // けいさん in practice: "？" and no coins; pressed again it goes on with the same tray, while other money
    // or another total starts the count again. こたえ shows what the till shows outside practice.
    void calculateAndAnswer()
    {
        ShopState m = counting(620, 1000);
        lay(m, "+100 +100");
        const Outcome<Counting::Calculation> again = Counting::Calculate(m);
        QVERIFY(again && again->counting);
        QCOMPARE(again->changeText, "？");
        QCOMPARE(again->speech, "おつりを かぞえてね");
        QVERIFY(again->places.isEmpty());
        QCOMPARE(m.Count.traySum, Amount(200));
        QCOMPARE(Counting::ViewOf(m.Count), Counting::View::Counting);

        const std::optional<Counting::Calculation> answer = Counting::ShowAnswer(m);
        QVERIFY(answer && !answer->counting);
        QCOMPARE(answer->changeText, " 380");
        // Said as a shopkeeper counts it on, in the money the tray offered.
        QCOMPARE(answer->speech,
                 "おつりは こうやって かぞえるよ。620円に 30円で 650円、50円で 700円、300円で "
                 "1000円。おつりは 380円です");
        const Tendering::Place coin100{100, 1}, coin50{50, 1}, coin10{10, 1};
        QCOMPARE(answer->places,
                 (QList<Tendering::Place>{coin100, coin100, coin100, coin50, coin10, coin10, coin10}));
        QCOMPARE(m.Count.stage, Stage::Shown);
        QCOMPARE(Counting::ViewOf(m.Count), Counting::View::LaidOut);
        QVERIFY(!Counting::ShowAnswer(m)); // nothing left to answer
        QVERIFY(!Counting::CheckTray(m));

        m.Tendered = 1100; // a count of other money starts from an empty tray
        const Outcome<Counting::Calculation> other = Counting::Calculate(m);
        QVERIFY(other && other->counting);
        QCOMPARE(m.Count.change, Amount(480));
        QCOMPARE(m.Count.traySum, Amount(0));

        ShopState off;
        off.SaleTotal = 620;
        off.Tendered = 1000;
        const Outcome<Counting::Calculation> normal = Counting::Calculate(off);
        QVERIFY(normal && !normal->counting);
        QVERIFY(normal->places == answer->places);
        QCOMPARE(off.Count.stage, Stage::Shown);
        QCOMPARE(Counting::ViewOf(off.Count), Counting::View::LaidOut);
        QCOMPARE(*Counting::Put(off, 100), Amount(0)); // no tray outside practice
        QCOMPARE(off.Count.tray.at(4), 0);
    }

    // The screen's view follows the count: handing over, counting, counted right; けいさん after a count
    // that came out right lays the change out as the till does, and a forgotten count is handing over again.
    void viewFollowsTheCount()
    {
        ShopState m = counting(620, 1000);
        QCOMPARE(Counting::ViewOf(ChangeCount{}), Counting::View::HandingOver);
        QCOMPARE(Counting::ViewOf(m.Count), Counting::View::Counting);
        lay(m, "+100 +100 +100 +50 +10 +10 +10");
        QVERIFY(Counting::CheckTray(m));
        QCOMPARE(Counting::ViewOf(m.Count), Counting::View::CountedRight);
        const Outcome<Counting::Calculation> again = Counting::Calculate(m);
        QVERIFY(again && !again->counting);
        QCOMPARE(Counting::ViewOf(m.Count), Counting::View::LaidOut);
        QVERIFY(m.Count.shownFor(620, 1000));
        Counting::Forget(m);
        QCOMPARE(Counting::ViewOf(m.Count), Counting::View::HandingOver);
    }

    // When the receipt can be made: never with too little money; in practice only once the change for this
    // total and this money was counted right or shown.
    void receipt_data()
    {
        QTest::addColumn<bool>("practice");
        QTest::addColumn<int>("tendered");
        QTest::addColumn<QString>(
            "steps"); // c けいさん, + a piece of the right change, d できた, a こたえ, t another total
        QTest::addColumn<int>("refusal"); // -1: the receipt is made
        QTest::addColumn<QString>("message");
        using K = Refusal::Kind;
        QTest::newRow("off, not calculated") << false << 1000 << "" << -1 << "";
        QTest::newRow("off, calculated") << false << 1000 << "c" << -1 << "";
        QTest::newRow("off, too little")
            << false << 500 << "" << int(K::NotEnoughTendered) << "あと 120円 たりないよ";
        QTest::newRow("off, nothing handed over")
            << false << 0 << "" << int(K::NotEnoughTendered) << "あと 620円 たりないよ";
        QTest::newRow("on, too little")
            << true << 500 << "" << int(K::NotEnoughTendered) << "あと 120円 たりないよ";
        QTest::newRow("on, not calculated")
            << true << 1000 << "" << int(K::ChangeNotCounted) << "おつりを かぞえてから レシートを だしてね";
        QTest::newRow("on, counting") << true << 1000 << "c+" << int(K::ChangeNotCounted)
                                      << "おつりを かぞえてから レシートを だしてね";
        QTest::newRow("on, checked wrong") << true << 1000 << "c+d" << int(K::ChangeNotCounted)
                                           << "おつりを かぞえてから レシートを だしてね";
        QTest::newRow("on, counted right") << true << 1000 << "c+++++++d" << -1 << "";
        QTest::newRow("on, answer shown") << true << 1000 << "c+a" << -1 << "";
        QTest::newRow("on, counted right for another total")
            << true << 1000 << "c+++++++dt" << int(K::ChangeNotCounted)
            << "おつりを かぞえてから レシートを だしてね";
        QTest::newRow("on, shown before practice was turned on") << true << 1000 << "oc" << -1 << "";
    }
    void receipt()
    {
        QFETCH(bool, practice);
        QFETCH(int, tendered);
        QFETCH(QString, steps);
        QFETCH(int, refusal);
        ShopState m;
        m.SaleTotal = 620;
        m.Tendered = static_cast<qint16>(tendered);
        m.CountChange = practice;
        const QList<int> change = {100, 100, 100, 50, 10, 10, 10};
        int laid = 0;
        for (const QChar step : steps) {
            if (step == u'c')
                QVERIFY(Counting::Calculate(m));
            else if (step == u'+')
                QVERIFY(Counting::Put(m, change.at(laid++)));
            else if (step == u'd')
                QVERIFY(Counting::CheckTray(m));
            else if (step == u'a')
                QVERIFY(Counting::ShowAnswer(m));
            else if (step == u't')
                m.SaleTotal = 720;
            else if (step == u'o') { // calculated outside practice, then practice turned on
                m.CountChange = false;
                QVERIFY(Counting::Calculate(m));
                m.CountChange = true;
            }
        }
        const ShopState before = m;

        const Outcome<ShopModel::FinishedSale> done = ShopModel::FinishSale(m);
        if (refusal < 0) {
            QVERIFY(done);
            QCOMPARE(done->change, Amount(static_cast<qint16>(tendered - before.SaleTotal.value())));
            QCOMPARE(m.Count.stage, Stage::None);
            QCOMPARE(m.Tendered, Amount(0));
            return;
        }
        QVERIFY(!done);
        QCOMPARE(int(done.refusal().kind), refusal);
        QTEST(done.refusal().message, "message");
        // Nothing changed.
        QCOMPARE(m.Tendered, before.Tendered);
        QCOMPARE(m.SaleTotal, before.SaleTotal);
        QCOMPARE(m.Count.stage, before.Count.stage);
        QCOMPARE(m.Count.traySum, before.Count.traySum);
    }
};

QTEST_GUILESS_MAIN(TestCounting)
#include "tst_counting.moc"
