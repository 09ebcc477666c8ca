#include "sale_tally.h"
#include "shop_model.h"

#include <QTest>

namespace {

// Three products, and the lists' texts on show fed back into the next add as the register does.
struct Shop
{
    ShopState m;
    QString names;
    QString prices;

    Shop()
    {
        const std::pair<const char*, int> products[] = {{"りんご", 120}, {"バナナ", 150}, {"みかん", 80}};
        for (int k = 1; k <= 3; ++k) {
            m.ItemName(k) = QString::fromUtf8(products[k - 1].first);
            m.ItemPrice(k) = static_cast<qint16>(products[k - 1].second);
        }
    }
    void show(const TallyOutput& out)
    {
        names = out.NamesText.value_or(names);
        prices = out.PricesText.value_or(prices);
    }
    // One step of a script: "1".."3" a product, "b" もどる, "r" リセット.
    void step(QChar c)
    {
        if (c == u'b')
            show(*SaleTally::StepBack(m));
        else if (c == u'r')
            show(SaleTally::ResetSale(m));
        else {
            // What the test wrote into the lists is handed over as typed, as the register does.
            if (m.Lists != SaleLists{names, prices})
                SaleTally::Typed(m, {names, prices});
            show(*SaleTally::AddItem(m, c.digitValue()));
        }
    }
    QString lineNames() const
    {
        QStringList out;
        for (const SaleLine& line : m.Lines)
            out << line.name;
        return out.join(u',');
    }
    qint64 linesSum() const
    {
        qint64 sum = 0;
        for (const SaleLine& line : m.Lines)
            sum += line.price.value();
        return sum;
    }
};

} // namespace

class TestShopModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sale's lines follow every step; their prices always add up to the total.
    void linesFollowTheSale_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("total");
        QTest::newRow("nothing") << ""
                                 << "" << 0;
        QTest::newRow("adds") << "123"
                              << "りんご,バナナ,みかん" << 350;
        QTest::newRow("same product twice") << "22"
                                            << "バナナ,バナナ" << 300;
        QTest::newRow("step back") << "12b"
                                   << "りんご" << 120;
        QTest::newRow("one step back only") << "12bb"
                                            << "りんご" << 120;
        QTest::newRow("step back at start") << "b"
                                            << "" << 0;
        QTest::newRow("add after step back") << "12b3"
                                             << "りんご,みかん" << 200;
        QTest::newRow("step back after add after step back") << "12b3b"
                                                             << "りんご" << 120;
        QTest::newRow("reset") << "123r"
                               << "" << 0;
        QTest::newRow("no step back after reset") << "12rb"
                                                  << "" << 0;
        QTest::newRow("add after reset") << "1r3"
                                         << "みかん" << 80;
    }
    void linesFollowTheSale()
    {
        QFETCH(QString, script);
        Shop shop;
        for (const QChar c : script) {
            shop.step(c);
            QCOMPARE(shop.linesSum(), shop.m.SaleTotal.value());
        }
        QTEST(shop.lineNames(), "lines");
        QTEST(int(shop.m.SaleTotal.value()), "total");
    }

    // A line keeps the name and price its product had when it was added.
    void lineKeepsTheProductAsItWas()
    {
        Shop shop;
        shop.step(u'1');
        shop.m.ItemName(1) = QStringLiteral("なし");
        shop.m.ItemPrice(1) = 300;
        QCOMPARE(shop.m.Lines, (QList<SaleLine>{{QStringLiteral("りんご"), 120}}));
    }

    // What a child typed into the register's lists stays part of the lists' texts, which go to the receipt;
    // the lines as data hold only what the product buttons added.
    void typedListsCount_data()
    {
        QTest::addColumn<QString>("typedNames");
        QTest::addColumn<QString>("typedPrices");
        QTest::newRow("both typed") << "おまけ\r\n"
                                    << "10円\r\n";
        QTest::newRow("names only, no line end") << "ねこ"
                                                 << "";
        QTest::newRow("prices only") << ""
                                     << "999";
    }
    void typedListsCount()
    {
        QFETCH(QString, typedNames);
        QFETCH(QString, typedPrices);
        Shop shop;
        shop.step(u'1');
        shop.names += typedNames;
        shop.prices += typedPrices;
        const QString namesBefore = shop.names;
        const QString pricesBefore = shop.prices;

        shop.step(u'2');
        QCOMPARE(shop.names, namesBefore + QStringLiteral("バナナ\r\n"));
        QCOMPARE(shop.prices, pricesBefore + QStringLiteral("150円\r\n"));
        QCOMPARE(shop.lineNames(), QStringLiteral("りんご,バナナ"));
        QCOMPARE(shop.m.SaleTotal, Amount(270));

        // A step back brings the typed text back with the lists as they stood.
        shop.step(u'b');
        QCOMPARE(shop.names, namesBefore);
        QCOMPARE(shop.prices, pricesBefore);
        QCOMPARE(shop.lineNames(), QStringLiteral("りんご"));
    }

    // Finishing a sale: the receipt gets the money handed over and the change; the money, the sale's lines,
    // its total and the step back are cleared.
    void finishSale_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("tendered");
        QTest::addColumn<int>("change");
        QTest::newRow("exact money") << "12" << 270 << 0;
        QTest::newRow("with change") << "123" << 1000 << 650;
        QTest::newRow("nothing bought, nothing handed over") << "" << 0 << 0;
        QTest::newRow("after a step back") << "12b" << 500 << 380;
    }
    void finishSale()
    {
        QFETCH(QString, script);
        QFETCH(int, tendered);
        Shop shop;
        for (const QChar c : script)
            shop.step(c);
        shop.m.Tendered = static_cast<qint16>(tendered);
        const SaleLists listsSnapshot = shop.m.PrevLists;

        const Outcome<ShopModel::FinishedSale> done = ShopModel::FinishSale(shop.m);
        QVERIFY(done);
        QCOMPARE(done->tendered, Amount(static_cast<qint16>(tendered)));
        QTEST(int(done->change.value()), "change");
        QCOMPARE(shop.m.Tendered, Amount(0));
        QCOMPARE(shop.m.SaleTotal, Amount(0));
        QCOMPARE(shop.m.UndoReady, 0);
        QVERIFY(shop.m.Lines.isEmpty());
        QCOMPARE(shop.m.Lists, SaleLists{});
        QCOMPARE(shop.m.PrevLists, listsSnapshot); // unreachable without a step back, left as it was
    }

    // Finishing a sale clears the sale exactly as リセット does; only the money handed over differs.
    void finishClearsLikeReset()
    {
        Shop finished;
        Shop reset;
        for (Shop* shop : {&finished, &reset})
            for (const QChar c : QStringLiteral("1232"))
                shop->step(c);
        finished.m.Tendered = 1000;
        QVERIFY(ShopModel::FinishSale(finished.m));
        reset.step(u'r');
        QCOMPARE(finished.m.SaleTotal, reset.m.SaleTotal);
        QCOMPARE(finished.m.UndoReady, reset.m.UndoReady);
        QCOMPARE(finished.m.Lines, reset.m.Lines);
        QCOMPARE(finished.m.PrevLines, reset.m.PrevLines);
        QCOMPARE(finished.m.LastPrice, reset.m.LastPrice);
        QCOMPARE(finished.m.Tendered, Amount(0));
    }

    // A change that does not fit an amount, or is below 0, refuses the finish and changes nothing.
    void finishOutOfRangeChangesNothing_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("tendered");
        QTest::addColumn<int>("kind");
        QTest::newRow("change above the range") << -1000 << 32000 << int(Refusal::Kind::ChangeOutOfRange);
        QTest::newRow("change below the range") << 32000 << -1000 << int(Refusal::Kind::NotEnoughTendered);
        QTest::newRow("too little") << 80 << 50 << int(Refusal::Kind::NotEnoughTendered);
    }
    void finishOutOfRangeChangesNothing()
    {
        QFETCH(int, total);
        QFETCH(int, tendered);
        Shop shop;
        shop.step(u'1');
        shop.m.SaleTotal = static_cast<qint16>(total);
        shop.m.Tendered = static_cast<qint16>(tendered);
        const QList<SaleLine> lines = shop.m.Lines;

        const Outcome<ShopModel::FinishedSale> refused = ShopModel::FinishSale(shop.m);
        QVERIFY(!refused);
        QTEST(int(refused.refusal().kind), "kind");
        QCOMPARE(shop.m.SaleTotal, Amount(static_cast<qint16>(total)));
        QCOMPARE(shop.m.Tendered, Amount(static_cast<qint16>(tendered)));
        QCOMPARE(shop.m.UndoReady, 1);
        QCOMPARE(shop.m.Lines, lines);
    }
};

QTEST_GUILESS_MAIN(TestShopModel)
#include "tst_shop_model.moc"
