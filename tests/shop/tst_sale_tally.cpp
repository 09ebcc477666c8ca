#include "sale_tally.h"

#include <QTest>

// The register as the tests see it: the texts on show; what a test writes into the lists is handed over as
// typed, as the screen does.
struct Till
{
    ShopState m;
    QString total = QStringLiteral("0");
    QString names;
    QString prices;
    QStringList spoken;

    TallyOutput apply(const TallyOutput& out)
    {
        if (out.Speech)
            spoken << *out.Speech;
        total = out.TotalText.value_or(total);
        names = out.NamesText.value_or(names);
        prices = out.PricesText.value_or(prices);
        // The lists show exactly the texts the shared record keeps.
        QTest::qVerify(m.Lists == SaleLists{names, prices}, "m.Lists == SaleLists{names, prices}",
                       "the lists show other texts than the shared record keeps", __FILE__, __LINE__);
        return out;
    }
    TallyOutput add(int k)
    {
        typed();
        return apply(*SaleTally::AddItem(m, k));
    }
    // What the test wrote into the lists since the last step, handed over as the register does.
    void typed()
    {
        if (m.Lists != SaleLists{names, prices})
            SaleTally::Typed(m, {names, prices});
    }
    TallyOutput back() { return apply(*SaleTally::StepBack(m)); }
    TallyOutput reset() { return apply(SaleTally::ResetSale(m)); }
};

class TestSaleTally : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addStepBackAndReset()
    {
        Till t;
        t.m.ItemName(1) = QStringLiteral("りんご");
        t.m.ItemPrice(1) = 120;
        t.m.ItemName(2) = QStringLiteral("バナナ");
        t.m.ItemPrice(2) = 150;

        QVERIFY(t.back().isEmpty()); // nothing to take back at start
        QCOMPARE(t.total, "0");

        t.add(1);
        const TallyOutput second = t.add(2);
        QCOMPARE(*second.Speech, "バナナ 150円");
        QVERIFY(!second.Spoken); // no reading given: the name as it is written
        QCOMPARE(t.total, " 270");
        QCOMPARE(t.names, "りんご\r\nバナナ\r\n");
        QCOMPARE(t.prices, "120円\r\n150円\r\n");
        QCOMPARE(t.m.LastPrice, Amount(150));
        QCOMPARE(t.m.UndoReady, 1);

        const TallyOutput back = t.back();
        QCOMPARE(*back.Speech, "ひとつもどります");
        QCOMPARE(t.total, "120"); // plain form after a step back
        QCOMPARE(t.names, "りんご\r\n");
        QCOMPARE(t.prices, "120円\r\n");
        QCOMPARE(t.m.SaleTotal, Amount(120));
        QCOMPARE(t.m.UndoReady, 0);
        QVERIFY(t.back().isEmpty()); // only one step back
        QCOMPARE(t.m.SaleTotal, Amount(120));

        const TallyOutput reset = t.reset();
        QCOMPARE(*reset.Speech, "リセットします");
        QCOMPARE(t.total, "0");
        QCOMPARE(t.names, QString());
        QCOMPARE(t.prices, QString());
        QCOMPARE(t.m.SaleTotal, Amount(0));
        QVERIFY(t.back().isEmpty());

        // A reset of an empty sale still speaks.
        QCOMPARE(*t.reset().Speech, "リセットします");
        QCOMPARE(t.spoken, QStringList({"りんご 120円", "バナナ 150円", "ひとつもどります", "リセットします",
                                        "リセットします"}));
    }

    void lineTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("price");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("namesLine");
        QTest::addColumn<QString>("pricesLine");
        QTest::addColumn<QString>("total");
        QTest::newRow("registered") << "パン" << 120 << "パン 120円"
                                    << "パン\r\n"
                                    << "120円\r\n"
                                    << " 120";
        // Without a name and a price the product still gives a line in both lists and is spoken.
        QTest::newRow("never registered") << "" << 0 << " 0円"
                                          << "\r\n"
                                          << "0円\r\n"
                                          << " 0";
        QTest::newRow("negative price") << "おまけ" << -50 << "おまけ-50円"
                                        << "おまけ\r\n"
                                        << "-50円\r\n"
                                        << "-50";
    }
    void lineTexts()
    {
        QFETCH(QString, name);
        QFETCH(int, price);
        Till t;
        t.m.ItemName(4) = name;
        t.m.ItemPrice(4) = static_cast<qint16>(price);
        const TallyOutput out = t.add(4);
        QTEST(*out.Speech, "speech");
        QTEST(t.names, "namesLine");
        QTEST(t.prices, "pricesLine");
        QTEST(t.total, "total");
    }

    // A product with a reading a parent gave: the voice says the reading with the price, the balloon and the
    // lists keep the name.
    void readingSaidInsteadOfTheName()
    {
        Till t;
        t.m.ItemName(3) = QStringLiteral("特売品");
        t.m.ItemPrice(3) = -50;
        t.m.ItemReading(3) = QStringLiteral("トクバイヒン");
        const TallyOutput out = t.add(3);
        QCOMPARE(*out.Speech, "特売品-50円");
        QCOMPARE(*out.Spoken, "トクバイヒン-50円");
        QCOMPARE(t.names, "特売品\r\n");
        // Taking it back says no product.
        QVERIFY(!t.back().Spoken);
    }

    void typedTextSurvivesAddAndStepBack()
    {
        Till t;
        t.m.ItemName(3) = QStringLiteral("おにぎり");
        t.m.ItemPrice(3) = 100;
        t.names = QStringLiteral("てがき");
        t.add(3);
        QCOMPARE(t.names, "てがきおにぎり\r\n");
        // The names return to the text as it stood before the add, so the typed part, which has no
        // line end of its own, is not lost.
        t.back();
        QCOMPARE(t.names, "てがき");
    }

    void rangeEdges()
    {
        Till t;
        t.m.ItemName(1) = QStringLiteral("たかい");
        t.m.ItemPrice(1) = 67;
        t.m.ItemPrice(2) = 68;
        t.m.SaleTotal = 32700;
        t.m.LastPrice = 5;
        t.names = QStringLiteral("まえ\r\n");

        // 68 more is refused: not a field, not a text changes.
        t.typed();
        const Outcome<TallyOutput> refused = SaleTally::AddItem(t.m, 2);
        QVERIFY(!refused);
        QCOMPARE(refused.refusal().kind, Refusal::Kind::TotalOutOfRange);
        QCOMPARE(t.m.SaleTotal, Amount(32700));
        QCOMPARE(t.m.LastPrice, Amount(5));
        QCOMPARE(t.m.UndoReady, 0);
        QCOMPARE(t.m.Lists, (SaleLists{QStringLiteral("まえ\r\n"), QString()}));
        QCOMPARE(t.m.PrevLists, SaleLists{});

        t.add(1);
        QCOMPARE(t.total, " 32767");

        // A step back whose difference would leave the range is refused the same way.
        ShopState low;
        low.SaleTotal = -32768;
        low.LastPrice = 1;
        low.UndoReady = 1;
        low.PrevLists.names = QStringLiteral("x");
        const Outcome<TallyOutput> backRefused = SaleTally::StepBack(low);
        QVERIFY(!backRefused);
        QCOMPARE(backRefused.refusal().kind, Refusal::Kind::StepBackOutOfRange);
        QCOMPARE(low.SaleTotal, Amount(-32768));
        QCOMPARE(low.UndoReady, 1);
    }
};

QTEST_GUILESS_MAIN(TestSaleTally)
#include "tst_sale_tally.moc"
