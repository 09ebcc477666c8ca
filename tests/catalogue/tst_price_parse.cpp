/*
 * Tests how typed text becomes a whole price in yen, or a refusal with its kind and message. The
 * table pairs each text with the amount or the kind of refusal, and the test slot runs once per
 * row, first settling whether the parse succeeded and only then looking at the amount or the
 * refusal.
 */
#include "price_parse.h"

#include <QTest>

// The problem column's value for a price that is accepted.
constexpr int Accepted = -1;

class TestPriceParse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("yen");     // when accepted
        QTest::addColumn<int>("problem"); // the refusal's kind as int; -1: accepted

        // The kinds go into the table as int, so Accepted must stay different from every
        // Refusal::Kind value.
        const int ok = Accepted;
        const int empty = int(Refusal::Kind::PriceEmpty);
        const int nan = int(Refusal::Kind::PriceNotANumber);
        const int range = int(Refusal::Kind::PriceOutOfRange);

        QTest::newRow("plain") << "150" << 150 << ok;
        QTest::newRow("zero") << "0" << 0 << ok;
        QTest::newRow("leading zeros") << "00150" << 150 << ok;
        QTest::newRow("negative") << "-5" << -5 << ok;
        QTest::newRow("plus") << "+7" << 7 << ok;
        QTest::newRow("full-width digits") << "１５０" << 150 << ok;
        QTest::newRow("full-width signs") << "－５" << -5 << ok;
        QTest::newRow("full-width plus") << "＋５" << 5 << ok;
        QTest::newRow("minus sign") << QString::fromUtf16(u"\u22125") << -5 << ok;
        QTest::newRow("surrounding blanks") << " \t　120　 " << 120 << ok;
        // A tie goes to the even neighbour, not away from zero: 2.5 gives 2, but 3.5 gives 4.
        QTest::newRow("half to even, down") << "2.5" << 2 << ok;
        QTest::newRow("half to even, up") << "3.5" << 4 << ok;
        QTest::newRow("half to even, zero") << "0.5" << 0 << ok;
        QTest::newRow("negative half to even") << "-2.5" << -2 << ok;
        QTest::newRow("negative half to even, away") << "-3.5" << -4 << ok;
        QTest::newRow("below half") << "2.4999999999999999999" << 2 << ok;
        // A double would round this to exactly 2.5 and so give 2; the result 3 needs the digits
        // themselves to be examined.
        QTest::newRow("above half by a hair") << "2.5000000000000001" << 3 << ok;
        QTest::newRow("above half") << "2.51" << 3 << ok;
        QTest::newRow("half with trailing zeros") << "2.5000" << 2 << ok;
        QTest::newRow("full-width point") << "１２．７" << 13 << ok;
        QTest::newRow("point without fraction") << "5." << 5 << ok;
        QTest::newRow("fraction without whole part") << ".7" << 1 << ok;
        QTest::newRow("minus zero") << "-0.4" << 0 << ok;
        QTest::newRow("highest") << "32767" << 32767 << ok;
        QTest::newRow("lowest") << "-32768" << -32768 << ok;
        // The range applies to the rounded value: 32767.4 becomes 32767 and passes, while 32767.5
        // ties to the even 32768 and is refused further down.
        QTest::newRow("rounds down to highest") << "32767.4" << 32767 << ok;
        QTest::newRow("lowest half stays even") << "-32768.5" << -32768 << ok;
        QTest::newRow("rounds up to lowest") << "-32767.5" << -32768 << ok;

        QTest::newRow("empty") << "" << 0 << empty;
        QTest::newRow("blanks only") << " 　" << 0 << empty;
        QTest::newRow("letters") << "abc" << 0 << nan;
        QTest::newRow("digits then letters") << "１２ab" << 0 << nan;
        QTest::newRow("exponent") << "1e3" << 0 << nan;
        QTest::newRow("two points") << "1.2.3" << 0 << nan;
        QTest::newRow("sign alone") << "-" << 0 << nan;
        QTest::newRow("point alone") << "." << 0 << nan;
        QTest::newRow("two signs") << "--5" << 0 << nan;
        QTest::newRow("blank after sign") << "- 5" << 0 << nan;
        QTest::newRow("inner blank") << "1 000" << 0 << nan;
        QTest::newRow("grouping comma") << "1,000" << 0 << nan;
        QTest::newRow("yen sign") << "150円" << 0 << nan;
        QTest::newRow("hexadecimal") << "0x10" << 0 << nan;
        QTest::newRow("too high") << "40000" << 0 << range;
        QTest::newRow("one too high") << "32768" << 0 << range;
        QTest::newRow("one too low") << "-32769" << 0 << range;
        QTest::newRow("rounds up out of range") << "32767.5" << 0 << range;
        // Too big even for 64 bits, yet still a number: it must be refused as out of range, not as
        // text that is no number.
        QTest::newRow("many digits") << "123456789012345678901234567890" << 0 << range;
        QTest::newRow("many digits, negative") << "-99999999999999999999.5" << 0 << range;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, yen);
        QFETCH(int, problem);

        const Outcome<Amount> r = PriceParse::parse(text);
        // QCOMPARE leaves the slot on failure, so in the else branch below problem is known to
        // hold a refusal's kind.
        QCOMPARE(bool(r), problem == Accepted);
        if (r) {
            QCOMPARE(r->value(), yen);
        } else {
            QCOMPARE(int(r.refusal().kind), problem);
            // The wording is left open; a refusal only has to carry some message.
            QVERIFY(!r.refusal().message.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestPriceParse)
#include "tst_price_parse.moc"
