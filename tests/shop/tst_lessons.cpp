// The lessons without any screen: the levels and their bands, the tasks made from the shop's products, the
// checks of the change and of a payment, the shopkeeper's counting on, moving up and down, and a round.

#include "lessons.h"

#include <QTest>

using namespace Lessons;

namespace {

// "500 100 10 10": one piece of each yen named.
Pieces pieces(const QString& text)
{
    Pieces out{};
    for (const QString& yen : text.split(u' ', Qt::SkipEmptyParts))
        ++out.at(std::size_t(moneyIndex(yen.toInt())));
    return out;
}

// "りんご 120, パン 260": the shop's products in slots 1, 2, ...; "_" for a slot with no name.
QList<Product> products(const QString& text)
{
    QList<Product> out;
    for (const QString& entry : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u' ', Qt::SkipEmptyParts);
        const QString name = parts.value(0) == u"_" ? QString() : parts.value(0);
        out.append(Product{name, static_cast<qint16>(parts.value(1).toInt())});
    }
    return out;
}

const QString Grocer =
    QStringLiteral("りんご 120, パン 260, みかん 80, ぎゅうにゅう 190, たまご 230, ジュース 150");

// Answers the numbers it was given, in turn, then 0.
class ScriptedRandom final : public RandomSource
{
public:
    explicit ScriptedRandom(QList<int> numbers) : m_numbers(std::move(numbers)) {}
    int below(int n) override { return m_numbers.isEmpty() ? 0 : std::min(m_numbers.takeFirst(), n - 1); }

private:
    QList<int> m_numbers;
};

QString stepsText(const QList<CountStep>& steps)
{
    QStringList out;
    for (const CountStep& s : steps)
        out.append(QStringLiteral("%1x%2=%3").arg(s.piece).arg(s.count).arg(s.sum.value()));
    return out.join(u' ');
}

} // namespace

class TestLessons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each band reaches its amount with its money, and its steps go on to change in 5 and 1-yen coins and
    // then to the fewest pieces.
    void bands_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("maxTotal");
        QTest::addColumn<QList<int>>("firstMoney"); // the money of the band's first step
        QTest::addColumn<QList<int>>("lastMoney");  // and of its last
        QTest::newRow("to 100 yen, 10-yen coins") << 1 << 100 << QList<int>{10} << QList<int>{1, 5, 10, 50};
        QTest::newRow("to 500 yen") << 2 << 500 << QList<int>{10, 50, 100}
                                    << QList<int>{1, 5, 10, 50, 100, 500};
        QTest::newRow("to 1000 yen, the 1000-yen bill")
            << 3 << 1000 << QList<int>{10, 50, 100, 500, 1000} << QList<int>{1, 5, 10, 50, 100, 500, 1000};
        QTest::newRow("to 10000 yen, 5000 and 10000")
            << 4 << 10000 << QList<int>{10, 50, 100, 500, 1000, 5000}
            << QList<int>{1, 5, 10, 50, 100, 500, 1000, 5000, 10000};
    }
    void bands()
    {
        QFETCH(int, band);
        QFETCH(int, maxTotal);
        QFETCH(QList<int>, firstMoney);
        QFETCH(QList<int>, lastMoney);
        QList<Level> steps;
        for (const Level& level : Levels())
            if (level.band == band)
                steps.append(level);
        QVERIFY(steps.size() >= 3);
        QCOMPARE(steps.first().money, firstMoney);
        QCOMPARE(steps.last().money, lastMoney);
        QCOMPARE(steps.last().maxTotal, maxTotal);
        QVERIFY(!steps.first().oddYen && !steps.first().fewestPieces);
        QVERIFY(steps.last().oddYen && steps.last().fewestPieces);
        for (int i = 0; i < steps.size(); ++i) {
            const Level& level = steps.at(i);
            QCOMPARE(level.step, i + 1);
            QCOMPARE(&LevelNumbered(level.number), &Levels().at(level.number - 1));
            QVERIFY(level.minItems >= 1 && level.maxItems <= 4 && level.minItems <= level.maxItems);
            QVERIFY(level.minTotal > 0 && level.minTotal <= level.maxTotal && level.maxTotal <= maxTotal);
            if (i > 0) { // a step never takes away money, products or the harder change
                const Level& before = steps.at(i - 1);
                for (const int yen : before.money)
                    QVERIFY(level.money.contains(yen));
                QVERIFY(level.maxItems >= before.maxItems);
                QVERIFY(level.oddYen >= before.oddYen);
            }
        }
        QCOMPARE(Levels().last().maxItems, 4);
    }

    // Level numbers out of range are held to the first and the last.
    void levelNumbered()
    {
        QCOMPARE(LevelNumbered(0).number, 1);
        QCOMPARE(LevelNumbered(-5).number, 1);
        QCOMPARE(LevelNumbered(999).number, int(Levels().size()));
    }

    // Every level's tasks, from the shop's prices or the built-in ones, lie in its range and are paid as the
    // lesson says: the customer's money is the smallest coin or bill that covers the total.
    void tasksFitTheirLevel_data()
    {
        QTest::addColumn<int>("level");
        for (const Level& level : Levels())
            QTest::addRow("level %d (band %d step %d)", level.number, level.band, level.step) << level.number;
    }
    void tasksFitTheirLevel()
    {
        QFETCH(int, level);
        const Level& l = LevelNumbered(level);
        const QStringList shops = {Grocer, QStringLiteral("a 0, b 0, c 0, d 0, e 0, f 0"),
                                   QStringLiteral("a 11, b 23, c 150, d 375, e 1200, f 4999"),
                                   QStringLiteral("_ 0, x 30000")};
        for (const QString& shop : shops) {
            for (quint32 seed = 0; seed < 40; ++seed) {
                SeededRandom random(seed);
                for (const Lesson lesson : {Lesson::Customer, Lesson::Paying}) {
                    const Task t = MakeTask(lesson, products(shop), l, random);
                    const int total = t.total.value();
                    QVERIFY2(total >= l.minTotal && total <= l.maxTotal, qPrintable(shop));
                    QCOMPARE(total % 10 != 0, l.oddYen);
                    QVERIFY(t.items.size() >= l.minItems && t.items.size() <= l.maxItems);
                    int sum = 0;
                    for (const Item& item : t.items)
                        sum += item.price.value();
                    QCOMPARE(sum, total);
                    QCOMPARE(t.totalSpeech, QStringLiteral("ぜんぶで %1円です").arg(total));
                    if (lesson == Lesson::Paying) {
                        QCOMPARE(t.paid, Amount(0));
                        QVERIFY(t.request.isEmpty() && t.paySpeech.isEmpty());
                        continue;
                    }
                    const int i = moneyIndex(t.paid.value());
                    QVERIFY(i >= 0 && t.paid.value() >= total && (i == 0 || Money.at(i - 1) < total));
                    QCOMPARE(t.change.value(), t.paid.value() - total);
                    QCOMPARE(t.paySpeech, QStringLiteral("%1円で おねがいします").arg(t.paid.value()));
                    QVERIFY(t.request.endsWith(QStringLiteral("を ください")));
                    // The change can be counted out with the level's own money.
                    QVERIFY(FewestPieces(t.change.value(), l.money).has_value());
                }
            }
        }
    }

    // Where the shop's prices cannot make the level's totals, the products' names come with built-in prices.
    void builtInPrices_data()
    {
        QTest::addColumn<QString>("shop");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<QStringList>("names"); // the names the task may use
        const QStringList grocer = {"りんご", "パン", "みかん", "ぎゅうにゅう", "たまご", "ジュース"};
        QTest::newRow("shop prices fit") << Grocer << 5 << false << grocer;
        QTest::newRow("all prices above the band")
            << QStringLiteral("りんご 120, パン 260") << 1 << true << QStringList{"りんご", "パン"};
        QTest::newRow("whole tens at an odd-yen level") << Grocer << 7 << true << grocer;
        QTest::newRow("zero and negative prices")
            << QStringLiteral("ねこ 0, いぬ -50") << 5 << true << QStringList{"ねこ", "いぬ"};
        QTest::newRow("unnamed slots are left out")
            << QStringLiteral("_ 120, いぬ 5000, _ 30") << 5 << true << QStringList{"いぬ"};
        QTest::newRow("no product named")
            << QStringLiteral("_ 100, _ 200") << 2 << true
            << QStringList{"りんご", "バナナ", "パン", "ぎゅうにゅう", "たまご", "ジュース"};
        QTest::newRow("no products at all")
            << QString() << 12 << true
            << QStringList{"りんご", "バナナ", "パン", "ぎゅうにゅう", "たまご", "ジュース"};
        QTest::newRow("a priced product among unpriced ones")
            << QStringLiteral("ねこ 0, いぬ 40") << 1 << false << QStringList{"いぬ"};
    }
    void builtInPrices()
    {
        QFETCH(QString, shop);
        QFETCH(int, level);
        QFETCH(bool, builtIn);
        QFETCH(QStringList, names);
        const Level& l = LevelNumbered(level);
        for (quint32 seed = 0; seed < 20; ++seed) {
            SeededRandom random(seed);
            const Task t = MakeTask(Lesson::Customer, products(shop), l, random);
            QCOMPARE(t.builtInPrices, builtIn);
            for (const Item& item : t.items) {
                QVERIFY2(names.contains(item.name), qPrintable(item.name));
                if (builtIn)
                    QCOMPARE(item.price.value(), BuiltInPrices(l).at(std::size_t(item.slot - 1)));
            }
        }
    }

    // A task is fixed by its random numbers: the same seed gives the same task, and a chosen task reads as
    // the customer says it.
    void taskIsDeterministic()
    {
        SeededRandom a(7);
        SeededRandom b(7);
        for (int i = 0; i < 10; ++i) {
            const Task x = MakeTask(Lesson::Customer, products(Grocer), LevelNumbered(6), a);
            const Task y = MakeTask(Lesson::Customer, products(Grocer), LevelNumbered(6), b);
            QCOMPARE(x.items, y.items);
            QCOMPARE(x.paid, y.paid);
        }
        // Level 5's choices, in the order of the slots' bits: りんご; パン; りんごと パン (380); ...
        ScriptedRandom pick({2});
        const Task t = MakeTask(Lesson::Customer, products(Grocer), LevelNumbered(5), pick);
        QCOMPARE(t.request, "りんごと パンを ください");
        QCOMPARE(t.total, Amount(380));
        QCOMPARE(t.totalSpeech, "ぜんぶで 380円です");
        QCOMPARE(t.paid, Amount(500));
        QCOMPARE(t.paySpeech, "500円で おねがいします");
        QCOMPARE(t.change, Amount(120));
        QVERIFY(!t.builtInPrices);
    }

    // The money the practice tray offers at a level: the level's own for a change it can lay within its
    // amounts (every customer's task), and beside it the kinds the fewest pieces of a change of the child's
    // own sale take when the level's money cannot lay it or it lies past the level's amounts.
    void trayMoney_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("change");
        QTest::addColumn<QList<int>>("kinds");
        QTest::newRow("band 1, 10-yen coins") << 1 << 90 << QList<int>{10};
        QTest::newRow("band 1, at its largest") << 1 << 100 << QList<int>{10};
        QTest::newRow("band 1, just past it") << 1 << 110 << QList<int>{10, 100};
        QTest::newRow("band 1, a 1-yen change") << 2 << 1 << QList<int>{1, 10, 50};
        QTest::newRow("band 1, 5 and 1 yen") << 4 << 63 << QList<int>{1, 5, 10, 50};
        QTest::newRow("band 2") << 6 << 380 << QList<int>{10, 50, 100, 500};
        QTest::newRow("band 2, odd yen past it") << 6 << 2746 << QList<int>{1, 5, 10, 50, 100, 500, 1000};
        QTest::newRow("band 3, the 1000-yen bill") << 11 << 1000 << QList<int>{1, 5, 10, 50, 100, 500, 1000};
        QTest::newRow("band 3, past it") << 11 << 9000 << QList<int>{1, 5, 10, 50, 100, 500, 1000, 5000};
        QTest::newRow("band 4, the 5000-yen bill") << 12 << 4000 << QList<int>{10, 50, 100, 500, 1000, 5000};
        QTest::newRow("band 4, 10000 past step 1")
            << 12 << 10000 << QList<int>{10, 50, 100, 500, 1000, 5000, 10000};
        QTest::newRow("band 4, 5 yen in whole tens' money")
            << 13 << 8995 << QList<int>{5, 10, 50, 100, 500, 1000, 5000, 10000};
        QTest::newRow("top, the largest change") << 15 << 32767 << QList<int>(Money.begin(), Money.end());
        QTest::newRow("no change") << 1 << 0 << QList<int>{10};
        QTest::newRow("below 0") << 15 << -10 << QList<int>{};
    }
    void trayMoney()
    {
        QFETCH(int, level);
        QFETCH(int, change);
        const QList<int> kinds = TrayMoney(LevelNumbered(level), change);
        QTEST(kinds, "kinds");
        // Whatever is offered can lay the change.
        if (change >= 0)
            QVERIFY(FewestPieces(change, kinds));
    }

    // The change the child counted out, as the customer checks it.
    void checkChange_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("tray");
        QTest::addColumn<Check::Result>("result");
        QTest::addColumn<int>("difference");
        QTest::addColumn<QString>("speech");
        using R = Check::Result;
        QTest::newRow("right") << 5 << 120 << "100 10 10" << R::Right << 0
                               << "ぴったり！ おつりは 120円。よくできました";
        QTest::newRow("right in many pieces, fewest not asked")
            << 5 << 120 << "50 50 10 10" << R::Right << 0 << "ぴったり！ おつりは 120円。よくできました";
        QTest::newRow("too little") << 5 << 120 << "100" << R::TooLittle << 20 << "あと 20円 たりないよ";
        QTest::newRow("empty tray") << 1 << 70 << "" << R::TooLittle << 70 << "あと 70円 たりないよ";
        QTest::newRow("too much") << 5 << 120 << "100 50" << R::TooMuch << 30 << "30円 おおいよ";
        QTest::newRow("5 and 1-yen change, fewest asked and given")
            << 4 << 27 << "10 10 5 1 1" << R::Right << 0
            << "ぴったり！ おつりは 27円。よくできました いちばん すくない まいすうだね。すごい！";
        QTest::newRow("right but not the fewest")
            << 4 << 27 << "10 5 5 5 1 1" << R::NotFewest << 0 << "もっと すくない まいすうでも できるよ";
        QTest::newRow("only 10-yen coins to count with") << 1 << 70 << "10 10 10 10 10 10 10" << R::Right << 0
                                                         << "ぴったり！ おつりは 70円。よくできました";
        QTest::newRow("no change") << 15 << 0 << "" << R::Right << 0
                                   << "ぴったり！ おつりは 0円。よくできました";
    }
    void checkChange()
    {
        QFETCH(int, level);
        QFETCH(int, change);
        QFETCH(QString, tray);
        const Outcome<Check> c = CheckChange(static_cast<qint16>(change), LevelNumbered(level), pieces(tray));
        QVERIFY(c);
        QTEST(c->result, "result");
        QTEST(int(c->difference.value()), "difference");
        QTEST(c->speech, "speech");
    }

    // The child's payment from the wallet, as the shopkeeper takes it.
    void checkPayment_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("wallet");
        QTest::addColumn<Check::Result>("result");
        QTest::addColumn<int>("difference");
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("speech");
        using R = Check::Result;
        QTest::newRow("exact") << 6 << 380 << "100 100 100 50 10 10 10" << R::Right << 0 << 0 << true
                               << "ぴったり！ ちょうど 380円。すごいね";
        QTest::newRow("enough, change comes back")
            << 6 << 380 << "500" << R::Right << 0 << 120 << false << "ありがとう。おつりを どうぞ";
        QTest::newRow("enough in small pieces")
            << 6 << 380 << "100 100 100 100" << R::Right << 0 << 20 << false << "ありがとう。おつりを どうぞ";
        QTest::newRow("too little") << 6 << 380 << "100 100 100" << R::TooLittle << 80 << 0 << false
                                    << "あと 80円 ください";
        QTest::newRow("nothing paid")
            << 1 << 30 << "" << R::TooLittle << 30 << 0 << false << "あと 30円 ください";
        QTest::newRow("a piece too many")
            << 6 << 380 << "500 100" << R::TooMuch << 220 << 0 << false << "100円は なくても たりるよ";
        QTest::newRow("the largest piece not needed is named")
            << 6 << 120 << "500 100 10 10" << R::TooMuch << 500 << 0 << false << "500円は なくても たりるよ";
        QTest::newRow("exact in the fewest, asked")
            << 8 << 387 << "100 100 100 50 10 10 10 5 1 1" << R::Right << 0 << 0 << true
            << "ぴったり！ ちょうど 387円。すごいね いちばん すくない まいすうだね。すごい！";
        QTest::newRow("exact, not the fewest")
            << 8 << 387 << "100 100 100 10 10 10 10 10 10 10 10 5 1 1" << R::NotFewest << 0 << 0 << true
            << "もっと すくない まいすうでも できるよ";
        QTest::newRow("top band, bills")
            << 15 << 6480 << "5000 1000 100 100 100 100 50 10 10 10" << R::Right << 0 << 0 << true
            << "ぴったり！ ちょうど 6480円。すごいね いちばん すくない まいすうだね。すごい！";
        QTest::newRow("top band, 10000 for 6480")
            << 15 << 6480 << "10000" << R::Right << 0 << 3520 << false << "ありがとう。おつりを どうぞ";
    }
    void checkPayment()
    {
        QFETCH(int, level);
        QFETCH(int, total);
        QFETCH(QString, wallet);
        const Outcome<Check> c =
            CheckPayment(static_cast<qint16>(total), LevelNumbered(level), pieces(wallet));
        QVERIFY(c);
        QTEST(c->result, "result");
        QTEST(int(c->difference.value()), "difference");
        QTEST(int(c->change.value()), "change");
        QTEST(c->exact, "exact");
        QTEST(c->speech, "speech");
    }

    // A tray or a wallet past the amount range is refused, not wrapped.
    void checksRefuseSumsPastTheRange()
    {
        Pieces many{};
        many.at(std::size_t(moneyIndex(10000))) = 4;
        const Outcome<Check> pay = CheckPayment(380, LevelNumbered(15), many);
        QVERIFY(!pay);
        QCOMPARE(pay.refusal().kind, Refusal::Kind::TenderedOutOfRange);
        const Outcome<Check> tray = CheckChange(380, LevelNumbered(15), many);
        QVERIFY(!tray);
        QCOMPARE(tray.refusal().kind, Refusal::Kind::TrayOutOfRange);
        many.fill(-3); // counts below 0 count as none
        QCOMPARE(CheckPayment(380, LevelNumbered(15), many)->difference, Amount(380));
    }

    // The shopkeeper counts the change on from the total, smallest money first.
    void countOn_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("paid");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("speech");
        QTest::newRow("380 from 1000")
            << 380 << 1000 << "10x2=400 100x1=500 500x1=1000"
            << "380円に 20円で 400円、100円で 500円、500円で 1000円。おつりは 620円です";
        QTest::newRow("5 and 1-yen change")
            << 872 << 1000 << "1x3=875 5x1=880 10x2=900 100x1=1000"
            << "872円に 3円で 875円、5円で 880円、20円で 900円、100円で 1000円。"
               "おつりは 128円です";
        QTest::newRow("one 1-yen coin") << 99 << 100 << "1x1=100"
                                        << "99円に 1円で 100円。おつりは 1円です";
        QTest::newRow("exact, no change") << 380 << 380 << ""
                                          << "380円 ちょうど ですね。おつりは ありません";
        QTest::newRow("first band") << 30 << 50 << "10x2=50"
                                    << "30円に 20円で 50円。おつりは 20円です";
        QTest::newRow("bills")
            << 1200 << 10000 << "100x3=1500 500x1=2000 1000x3=5000 5000x1=10000"
            << "1200円に 300円で 1500円、500円で 2000円、3000円で 5000円、5000円で 10000円。"
               "おつりは 8800円です";
        QTest::newRow("money over a round sum") << 880 << 1030 << "50x1=930 100x1=1030"
                                                << "880円に 50円で 930円、100円で 1030円。おつりは 150円です";
    }
    void countOn()
    {
        QFETCH(int, total);
        QFETCH(int, paid);
        const std::optional<CountingOn> c = CountOn(static_cast<qint16>(total), static_cast<qint16>(paid));
        QVERIFY(c);
        QTEST(stepsText(c->steps), "steps");
        QTEST(c->speech, "speech");
        QCOMPARE(c->change.value(), paid - total);
        int given = 0;
        for (const CountStep& s : c->steps) {
            given += s.given.value();
            QCOMPARE(s.given.value(), s.piece * s.count);
            QCOMPARE(s.sum.value(), total + given);
            QVERIFY(c->speech.contains(s.phrase));
        }
        QCOMPARE(given, paid - total);
    }

    // Counting on with only the level's money, and what cannot be counted on.
    void countOnLimits()
    {
        const std::optional<CountingOn> tens = CountOn(30, 100, {10});
        QVERIFY(tens);
        QCOMPARE(stepsText(tens->steps), "10x7=100");
        QVERIFY(!CountOn(380, 300));          // too little paid
        QVERIFY(!CountOn(35, 100, {10, 50})); // no 5-yen coin to make 65
        QVERIFY(!CountOn(-32768, 32767));     // a change past the range
    }

    // Moving up and down: "r" a right try, "m" a missed one, from a level.
    void record_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("tries");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("answersShown"); // at which tries (from 1) the answer was shown
        QTest::newRow("three right move up") << 1 << "r r r" << 2 << "";
        QTest::newRow("two right stay") << 1 << "r r" << 1 << "";
        QTest::newRow("six right move up twice") << 1 << "r r r r r r" << 3 << "";
        QTest::newRow("a miss breaks the run") << 1 << "r r m r r" << 1 << "";
        QTest::newRow("right after one miss, then three") << 1 << "m r r r r" << 2 << "";
        QTest::newRow("two misses show the answer") << 4 << "m m" << 4 << "2";
        QTest::newRow("three missed tasks move down") << 4 << "m m m m m m" << 3 << "2 4 6";
        QTest::newRow("never below the first") << 1 << "m m m m m m" << 1 << "2 4 6";
        QTest::newRow("a right task breaks the missed run") << 4 << "m m m m r m m" << 4 << "2 4 7";
        QTest::newRow("not above the top") << int(Levels().size()) << "r r r" << int(Levels().size()) << "";
    }
    void record()
    {
        QFETCH(int, from);
        QFETCH(QString, tries);
        Progress p;
        p.level = from;
        QStringList shown;
        int i = 0;
        for (const QString& t : tries.split(u' ')) {
            ++i;
            const int before = p.level;
            const Tried out = Record(p, t == u"r");
            if (out.showAnswer)
                shown.append(QString::number(i));
            QCOMPARE(out.level, p.level);
            QCOMPARE(out.move, p.level > before ? Move::Up : p.level < before ? Move::Down : Move::Stay);
            QCOMPARE(out.taskDone, t == u"r" || out.showAnswer);
        }
        QTEST(p.level, "level");
        QTEST(shown.join(u' '), "answersShown");
    }

    // A round is five customers; the fifth says goodbye and the round is over.
    void round()
    {
        Round r;
        QStringList said;
        for (int i = 0; i < 6; ++i)
            said.append(Leave(r));
        QCOMPARE(said,
                 (QStringList{"ありがとう！", "ありがとう！", "ありがとう！", "ありがとう！",
                              "ありがとう！ きょうは これで おしまい。また くるね。バイバイ", QString()}));
        QVERIFY(r.over);
        QCOMPARE(r.customer, RoundLength);
    }
};

QTEST_GUILESS_MAIN(TestLessons)
#include "tst_lessons.moc"
