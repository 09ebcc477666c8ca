#include "price_parse.h"

namespace PriceParse {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x3000);
}

// The digit value of an ASCII or full-width digit, or -1.
int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0xFF10 && u <= 0xFF19)
        return u - 0xFF10;
    return -1;
}

bool isPoint(QChar c)
{
    return c == u'.' || c == QChar(0xFF0E);
}

bool isPlus(QChar c)
{
    return c == u'+' || c == QChar(0xFF0B);
}

bool isMinus(QChar c)
{
    return c == u'-' || c == QChar(0xFF0D) || c == QChar(0x2212);
}

const Refusal Empty{Refusal::Kind::PriceEmpty, EmptyText};
const Refusal NotANumber{Refusal::Kind::PriceNotANumber, NotANumberText};
const Refusal OutOfRange{Refusal::Kind::PriceOutOfRange, OutOfRangeText};

} // namespace

Outcome<Amount> parse(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin == end)
        return Empty;

    bool negative = false;
    if (isPlus(text[begin])) {
        ++begin;
    } else if (isMinus(text[begin])) {
        negative = true;
        ++begin;
    }

    // The whole part is kept as a value only while it can still matter: anything above Limit is out of
    // range whatever the fraction, so longer digit strings need no wide arithmetic.
    constexpr qint64 Limit = 1'000'000;
    qint64 whole = 0;
    bool tooLarge = false;
    int digits = 0;
    qsizetype i = begin;
    for (; i < end && digitValue(text[i]) >= 0; ++i, ++digits) {
        whole = whole * 10 + digitValue(text[i]);
        if (whole > Limit) {
            tooLarge = true;
            whole = Limit;
        }
    }

    // The fraction only decides the rounding: its first digit, and whether any later digit is not zero.
    int firstFraction = 0;
    bool restNonZero = false;
    if (i < end && isPoint(text[i])) {
        ++i;
        for (int n = 0; i < end && digitValue(text[i]) >= 0; ++i, ++n, ++digits) {
            const int d = digitValue(text[i]);
            if (n == 0)
                firstFraction = d;
            else if (d != 0)
                restNonZero = true;
        }
    }
    if (i != end || digits == 0)
        return NotANumber;
    if (tooLarge)
        return OutOfRange;

    // Round the magnitude; halves go to the even neighbour, the same way on both sides of zero.
    const bool above = firstFraction > 5 || (firstFraction == 5 && restNonZero);
    const bool half = firstFraction == 5 && !restNonZero;
    if (above || (half && whole % 2 == 1))
        ++whole;

    if (const std::optional<Amount> a = Amount::fromWide(negative ? -whole : whole))
        return *a;
    return OutOfRange;
}

} // namespace PriceParse
