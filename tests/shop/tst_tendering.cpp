/*
 * Checks the money arithmetic of the till without any window. The tests fill a ShopState with a
 * sale total and money handed over, or pass an amount straight in, and compare what Tendering
 * answers: a change or a refusal, and the places the change is laid out in. A change goes from
 * ComputeChange into LayoutChange, and the places are added up again to show that no yen is lost.
 * Each test builds its own ShopState, so they do not depend on one another's order.
 */
#include "tendering.h"

#include <QTest>

#include <algorithm>

class TestTendering : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each place as "yen" or "yen ×count", largest money first.
    void layout_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("0") << 0 << QStringList{};
        QTest::newRow("1") << 1 << QStringList{"1"};
        QTest::newRow("5") << 5 << QStringList{"5"};
        QTest::newRow("15") << 15 << QStringList{"10", "5"};
        QTest::newRow("25") << 25 << QStringList{"10", "10", "5"};
        QTest::newRow("366") << 366 << QStringList{"100", "100", "100", "50", "10", "5", "1"};
        QTest::newRow("380") << 380 << QStringList{"100", "100", "100", "50", "10", "10", "10"};
        // 4 + 1 + 4 pieces fill the nine places exactly, so equal coins still lie apart.
        QTest::newRow("490: nine pieces, one a place")
            << 490 << QStringList{"100", "100", "100", "100", "50", "10", "10", "10", "10"};
        QTest::newRow("500") << 500 << QStringList{"500"};
        // 1 + 4 + 1 + 4 + 1 pieces are two more than there are places, so every kind is gathered
        // into one place with its count.
        QTest::newRow("995: eleven pieces, a kind a place")
            << 995 << QStringList{"500", "100 ×4", "50", "10 ×4", "5"};
        QTest::newRow("1000") << 1000 << QStringList{"1000"};
        QTest::newRow("1001") << 1001 << QStringList{"1000", "1"};
        // The smallest step over the limit: 1 + 4 + 1 + 4 is ten pieces, which already switches to
        // one place a kind.
        QTest::newRow("1490: ten pieces") << 1490 << QStringList{"1000", "100 ×4", "50", "10 ×4"};
        QTest::newRow("2999") << 2999 << QStringList{"1000 ×2", "500", "100 ×4", "50", "10 ×4", "5", "1 ×4"};
        QTest::newRow("4000") << 4000 << QStringList{"1000", "1000", "1000", "1000"};
        QTest::newRow("32767") << 32767 << QStringList{"1000 ×32", "500", "100 ×2", "50", "10", "5", "1 ×2"};
    }
    void layout()
    {
        QFETCH(int, change);
        ShopState m;
        // With a total below 0 the change comes from a real subtraction: for 366, Tendered is 166
        // and 166 - (-200) gives 366. The largest row, 32767, needs 32567, which still fits a
        // qint16.
        m.SaleTotal = -200;
        m.Tendered = static_cast<qint16>(change - 200);
        const Outcome<Amount> answer = Tendering::ComputeChange(m);
        // A failed QVERIFY leaves the slot, so the answer is not dereferenced below when it is a
        // refusal.
        QVERIFY(answer);
        QCOMPARE(int(answer->value()), change);
        const QList<Tendering::Place> places = Tendering::LayoutChange(*answer);
        QStringList shown;
        int sum = 0;
        for (const Tendering::Place& place : places) {
            shown << (place.count > 1 ? QStringLiteral("%1 ×%2").arg(place.yen).arg(place.count)
                                      : QString::number(place.yen));
            sum += place.yen * place.count;
        }
        QTEST(shown, "places");
        QCOMPARE(sum, change);
    }

    // Every change the till can work out is laid out whole, in at most nine places, largest money first, one
    // kind in one place or in places of one piece each.
    void everyChangeAddsUp()
    {
        // The counter is an int so that it can go one past Amount::Max and end the loop.
        for (int change = 0; change <= Amount::Max; ++change) {
            const QList<Tendering::Place> places = Tendering::LayoutChange(static_cast<qint16>(change));
            QVERIFY(places.size() <= Tendering::PlaceCount);
            int sum = 0;
            for (qsizetype i = 0; i < places.size(); ++i) {
                const Tendering::Place& place = places.at(i);
                QVERIFY(place.count >= 1);
                QVERIFY(std::find(ChangeCount::Pieces.begin(), ChangeCount::Pieces.end(), place.yen) !=
                        ChangeCount::Pieces.end());
                if (i > 0) {
                    QVERIFY(places.at(i - 1).yen >= place.yen);
                    // Since the yen never rise along the list, equal kinds are neighbours, and
                    // comparing each place with the one before it is enough. A kind split over
                    // several places must have one piece in each.
                    if (places.at(i - 1).yen == place.yen)
                        QVERIFY(place.count == 1 && places.at(i - 1).count == 1);
                }
                sum += place.yen * place.count;
            }
            // Names the amount that failed, which a bare comparison inside the loop would not
            // show.
            if (sum != change)
                QFAIL(qPrintable(QStringLiteral("%1 laid out as %2").arg(change).arg(sum)));
        }
    }

    // Each kind is a multiple of the one below it, so taking the largest first gives the fewest
    // pieces, and no kind reaches the worth of the next: at most four 1-yen coins, one 5-yen coin
    // and so on.
    void piecesAreTheFewest_data()
    {
        QTest::addColumn<int>("yen");
        QTest::addColumn<QList<int>>("pieces"); // in the order of ChangeCount::Pieces: 1, 5, 10 ... 1000
        QTest::newRow("0") << 0 << QList<int>{0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("4") << 4 << QList<int>{4, 0, 0, 0, 0, 0, 0};
        QTest::newRow("9") << 9 << QList<int>{4, 1, 0, 0, 0, 0, 0};
        QTest::newRow("1666") << 1666 << QList<int>{1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("32767") << 32767 << QList<int>{2, 1, 1, 1, 2, 1, 32};
    }
    void piecesAreTheFewest()
    {
        QFETCH(int, yen);
        const auto pieces = Tendering::PiecesOf(yen);
        QTEST(QList<int>(pieces.begin(), pieces.end()), "pieces");
    }

    // Too little money: nothing is laid out.
    void negativeChangeLaysOutNothing()
    {
        QVERIFY(Tendering::LayoutChange(-25).isEmpty());
        QVERIFY(Tendering::LayoutChange(static_cast<qint16>(Amount::Min)).isEmpty());
    }

    // A count's answer in the kinds its tray offered: the fewest of them, the till's own largest bill kept
    // apart; kinds that cannot make the change lay nothing out.
    void layoutInOtherKinds_data()
    {
        using Places = QList<Tendering::Place>;
        QTest::addColumn<int>("change");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<Places>("places");
        // Nine bills of 1000 just fit the nine places. The parentheses make nine copies of one
        // place.
        QTest::newRow("the till's money for 9000")
            << 9000 << QList<int>{1, 5, 10, 50, 100, 500, 1000} << Places(9, {1000, 1});
        // The kinds are listed smallest first, yet the places come out largest first: 5000 + 4 ×
        // 1000.
        QTest::newRow("with the 5000-yen bill")
            << 9000 << QList<int>{1000, 5000}
            << Places{{5000, 1}, {1000, 1}, {1000, 1}, {1000, 1}, {1000, 1}};
        QTest::newRow("10000 and odd yen") << 15016 << QList<int>{1, 5, 10, 50, 100, 500, 1000, 5000, 10000}
                                           << Places{{10000, 1}, {5000, 1}, {10, 1}, {5, 1}, {1, 1}};
        QTest::newRow("only 10-yen coins") << 30 << QList<int>{10} << Places{{10, 1}, {10, 1}, {10, 1}};
        QTest::newRow("more pieces than places") << 150 << QList<int>{10} << Places{{10, 15}};
        // Two 10-yen coins would leave 5 yen over; the answer is an empty list, not a part of the
        // change.
        QTest::newRow("cannot be made") << 25 << QList<int>{10, 50} << Places{};
        QTest::newRow("too little money") << -10 << QList<int>{10} << Places{};
    }
    void layoutInOtherKinds()
    {
        QFETCH(int, change);
        QFETCH(QList<int>, kinds);
        QTEST(Tendering::LayoutChange(static_cast<qint16>(change), kinds), "places");
    }

    void tooLittleChangesNothing()
    {
        ShopState m;
        m.SaleTotal = 300;
        m.Tendered = 299;
        // One yen short is enough for a refusal, while equal amounts give a change of 0, as the
        // first layout row shows.
        QCOMPARE(Tendering::ComputeChange(m).refusal().kind, Refusal::Kind::NotEnoughTendered);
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
        // The refused press would have made 33000. It leaves the sum usable, so a smaller piece
        // that still fits is accepted afterwards.
        QCOMPARE(*Tendering::AddTendered(m, 500), Amount(32500));
    }

    void differencesOutOfRange()
    {
        ShopState m;
        m.SaleTotal = -1000;
        m.Tendered = 32000;
        // 32000 - (-1000) is 33000, above the largest amount of 32767, so both ways of working out
        // the difference refuse.
        QCOMPARE(Tendering::ComputeChange(m).refusal().kind, Refusal::Kind::ChangeOutOfRange);
        QCOMPARE(Tendering::ReceiptChange(m).refusal().kind, Refusal::Kind::ChangeOutOfRange);

        // Here the two differ: ReceiptChange hands back a shortfall as a negative amount, 0 - 270,
        // where ComputeChange refuses with NotEnoughTendered.
        m.SaleTotal = 270;
        m.Tendered = 0;
        QCOMPARE(*Tendering::ReceiptChange(m), Amount(-270));
    }
};

QTEST_GUILESS_MAIN(TestTendering)
#include "tst_tendering.moc"
