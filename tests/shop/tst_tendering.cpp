/*
 * Checks the money side of a sale: adding up what is handed over, working out the change and
 * laying it out in coins. ComputeChange puts tendered minus total into ChangeLeft, and
 * LayoutChange then takes the coins it returns out of that same field, so the two run in this
 * order. The tests also check that refused steps leave the fields as they were.
 */
#include "tendering.h"

#include <QTest>

#include <numeric>

class TestTendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QList<int>>("coins");
        QTest::addColumn<int>("left");
        QTest::newRow("0") << 0 << QList<int>{} << 0;
        QTest::newRow("5") << 5 << QList<int>{} << 5;
        QTest::newRow("15") << 15 << QList<int>{10} << 5;
        QTest::newRow("60") << 60 << QList<int>{50, 10} << 0;
        QTest::newRow("95") << 95 << QList<int>{50, 10, 10, 10, 10} << 5;
        QTest::newRow("123") << 123 << QList<int>{100, 10, 10} << 3;
        QTest::newRow("380") << 380 << QList<int>{100, 100, 100, 50, 10, 10, 10} << 0;
        QTest::newRow("490") << 490 << QList<int>{100, 100, 100, 100, 50, 10, 10, 10, 10} << 0;
        QTest::newRow("500") << 500 << QList<int>{500} << 0;
        QTest::newRow("880") << 880 << QList<int>{500, 100, 100, 100, 50, 10, 10, 10} << 0;
        // The layout stops at nine coins: 500 + 4 x 100 + 50 + 3 x 10 = 980, and the last 10 stays
        // in ChangeLeft.
        QTest::newRow("990") << 990 << QList<int>{500, 100, 100, 100, 100, 50, 10, 10, 10} << 10;
        QTest::newRow("1000") << 1000 << QList<int>{500, 100, 100, 100, 100, 50, 10, 10, 10} << 20;
        // Above 1000 no coins are laid out and the whole change stays left.
        QTest::newRow("1001 over the limit") << 1001 << QList<int>{} << 1001;
        QTest::newRow("1005 over the limit") << 1005 << QList<int>{} << 1005;
    }
    void layout()
    {
        QFETCH(int, change);
        ShopState m;
        m.SaleTotal = 200;
        m.Tendered = static_cast<qint16>(200 + change);
        const Outcome<Amount> answer = Tendering::ComputeChange(m);
        QVERIFY(answer);
        QCOMPARE(int(answer->value()), change);
        QCOMPARE(int(m.ChangeLeft.value()), change);
        QTEST(Tendering::LayoutChange(m), "coins");
        QTEST(int(m.ChangeLeft.value()), "left");
    }

    void everyChangeUpTo989ShowsItsTens()
    {
        // 989 is the last change whose tens all fit: its 980 takes nine coins, while 990 would
        // need a tenth.
        for (int change = 0; change <= 989; ++change) {
            ShopState m;
            m.ChangeLeft = static_cast<qint16>(change);
            const QList<int> coins = Tendering::LayoutChange(m);
            QVERIFY(coins.size() <= Tendering::SlotCount);
            // The ones are not laid out: 123 gives coins worth 120, and a change below 10 gives
            // none.
            QCOMPARE(std::accumulate(coins.begin(), coins.end(), 0), change - change % 10);
        }
    }

    void tooLittleChangesNothing()
    {
        ShopState m;
        m.SaleTotal = 300;
        m.Tendered = 299;
        // A leftover value, to show that the refusal does not overwrite it with 299 - 300 = -1.
        m.ChangeLeft = 7;
        QCOMPARE(Tendering::ComputeChange(m).refusal().kind, Refusal::Kind::NotEnoughTendered);
        QCOMPARE(m.ChangeLeft, Amount(7));
        QCOMPARE(m.Tendered, Amount(299));
    }

    void tenderedStaysInRange()
    {
        ShopState m;
        for (int press = 1; press <= 32; ++press)
            QVERIFY(Tendering::AddTendered(m, 1000));
        QCOMPARE(m.Tendered, Amount(32000));
        QCOMPARE(Tendering::AddTendered(m, 1000).refusal().kind,
                 Refusal::Kind::TenderedOutOfRange); // the 33rd press is refused
        QCOMPARE(m.Tendered, Amount(32000));
        // After a refusal a smaller sum that fits is still taken: 32000 + 500 = 32500.
        QCOMPARE(*Tendering::AddTendered(m, 500), Amount(32500));
    }

    void differencesOutOfRange()
    {
        ShopState m;
        m.SaleTotal = -1000;
        m.Tendered = 32000;
        m.ChangeLeft = 4;
        QCOMPARE(Tendering::ComputeChange(m).refusal().kind, Refusal::Kind::ChangeOutOfRange);
        QCOMPARE(m.ChangeLeft, Amount(4));
        QCOMPARE(Tendering::ReceiptChange(m).refusal().kind, Refusal::Kind::ChangeOutOfRange);

        m.SaleTotal = 270;
        m.Tendered = 0;
        // Where ComputeChange refuses a shortfall, ReceiptChange answers it as a negative amount,
        // 0 - 270, as long as it fits.
        QCOMPARE(*Tendering::ReceiptChange(m), Amount(-270));
    }
};

QTEST_GUILESS_MAIN(TestTendering)
#include "tst_tendering.moc"
