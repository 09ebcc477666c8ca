/*
 * Checks how an amount is written as text and how its sums and differences behave at the ends of
 * the signed 16-bit range. Qt Test fills a table from a `_data` slot and then runs the slot of the
 * same name once per row. The tables hold plain int values, which are narrowed to qint16 when an
 * Amount is made, so that expected results can be worked out in int without wrapping.
 */
#include "amount.h"

#include <QTest>

class TestAmount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textForms_data()
    {
        QTest::addColumn<int>("yen");
        QTest::addColumn<QString>("spaced");
        QTest::addColumn<QString>("plain");
        // The spaced form keeps one place for the sign: a blank for zero and positive amounts, a
        // minus for negative ones.
        QTest::newRow("zero") << 0 << " 0"
                              << "0";
        QTest::newRow("positive") << 150 << " 150"
                                  << "150";
        QTest::newRow("negative") << -150 << "-150"
                                  << "-150";
        QTest::newRow("no grouping") << 32767 << " 32767"
                                     << "32767";
        QTest::newRow("lowest") << -32768 << "-32768"
                                << "-32768";
    }
    void textForms()
    {
        QFETCH(int, yen);
        const Amount a(static_cast<qint16>(yen));
        QTEST(a.spaced(), "spaced");
        QTEST(a.plain(), "plain");
    }

    void checkedArithmetic_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("sumFits");
        QTest::addColumn<bool>("differenceFits");
        QTest::newRow("small") << 120 << 150 << true << true;
        QTest::newRow("sum reaches top") << 32700 << 67 << true << true;
        // 32700 + 68 is 32768, one above the highest qint16, so plus() has to return an empty
        // optional; the difference, 32632, still fits.
        QTest::newRow("sum one past top") << 32700 << 68 << false << true;
        QTest::newRow("difference reaches bottom") << -32767 << 1 << true << true;
        QTest::newRow("difference one past bottom") << -32768 << 1 << true << false;
        // 0 - (-32768) is 32768, which does not fit: the lowest value has no positive counterpart.
        QTest::newRow("minus lowest") << 0 << -32768 << true << false;
        QTest::newRow("extremes") << 32767 << -32768 << true << false;
    }
    void checkedArithmetic()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, sumFits);
        QFETCH(bool, differenceFits);
        const Amount x(static_cast<qint16>(a)), y(static_cast<qint16>(b));
        const std::optional<Amount> sum = x.plus(y);
        const std::optional<Amount> difference = x.minus(y);
        QCOMPARE(sum.has_value(), sumFits);
        QCOMPARE(difference.has_value(), differenceFits);
        // A result that does not fit has no value to compare; the two checks above have already
        // settled whether it should exist.
        if (sum)
            QCOMPARE(int(sum->value()), a + b);
        if (difference)
            QCOMPARE(int(difference->value()), a - b);
    }
};

QTEST_GUILESS_MAIN(TestAmount)
#include "tst_amount.moc"
