// Fuzzes the reading of a price box (PriceParse).
//
// For any text: an accepted price lies in -32768..32767 and its plain form reads back as the same amount;
// a refusal carries its reason and no amount. The answer agrees with a reference reading written here
// separately, on whole decimal strings: blanks (space, ideographic space, tab) around, an optional sign,
// ASCII or full-width digits with at most one point, the fraction rounded half to even. And a text means
// the same after the name clean-up's full-width conversion, which turns ASCII digits, signs, points and
// blanks into the full-width ones that the price box also accepts.

#include "fuzz_support.h"
#include "name_cleanup.h"
#include "price_parse.h"

#include <string>

namespace {

using PriceParse::Problem;

struct Expected
{
    Problem problem = Problem::None;
    qint64 value = 0;
};

// The price a person would read in the text, worked out on the digit string itself.
Expected reference(const QString& text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); };
    qsizetype b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    if (b == e)
        return {Problem::Empty};

    bool negative = false;
    const char16_t first = text[b].unicode();
    if (first == u'+' || first == 0xFF0B) {
        ++b;
    } else if (first == u'-' || first == 0xFF0D || first == 0x2212) {
        negative = true;
        ++b;
    }

    std::string whole, fraction;
    bool point = false;
    for (qsizetype i = b; i < e; ++i) {
        const char16_t c = text[i].unicode();
        char digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = char(c);
        else if (c >= 0xFF10 && c <= 0xFF19)
            digit = char('0' + (c - 0xFF10));
        if (digit) {
            (point ? fraction : whole) += digit;
        } else if ((c == u'.' || c == 0xFF0E) && !point) {
            point = true;
        } else {
            return {Problem::NotANumber};
        }
    }
    if (whole.empty() && fraction.empty())
        return {Problem::NotANumber};

    const std::size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? std::string() : whole.substr(firstDigit);
    if (whole.size() > 6) // a million or more, whatever the fraction
        return {Problem::OutOfRange};
    qint64 value = whole.empty() ? 0 : std::stoll(whole);
    if (!fraction.empty()) {
        const char f = fraction[0];
        const bool restNonZero = fraction.find_first_not_of('0', 1) != std::string::npos;
        if (f > '5' || (f == '5' && (restNonZero || value % 2 == 1)))
            ++value;
    }
    if (negative)
        value = -value;
    if (value < -32768 || value > 32767)
        return {Problem::OutOfRange};
    return {Problem::None, value};
}

const char* problemName(Problem p)
{
    switch (p) {
    case Problem::None:
        return "accepted";
    case Problem::Empty:
        return "empty";
    case Problem::NotANumber:
        return "not a number";
    case Problem::OutOfRange:
        return "out of range";
    }
    return "?";
}

QString describe(const PriceParse::Result& r)
{
    return QString::fromLatin1(problemName(r.problem)) +
           (r.amount ? QStringLiteral(" %1").arg(r.amount->value()) : QString());
}

bool same(const PriceParse::Result& a, const PriceParse::Result& b)
{
    return a.problem == b.problem && a.amount == b.amount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::text(data, size);
    const PriceParse::Result result = PriceParse::parse(input);

    if (result.amount.has_value() != (result.problem == Problem::None) ||
        bool(result) != result.amount.has_value())
        fuzz::fail("an amount exactly when there is no problem", input, describe(result));
    if (result.amount) {
        const int v = result.amount->value();
        if (v < Amount::Min || v > Amount::Max)
            fuzz::fail("an accepted price lies in -32768..32767", input, describe(result));
        const PriceParse::Result again = PriceParse::parse(result.amount->plain());
        if (!again || *again.amount != *result.amount)
            fuzz::fail("the plain form reads back as the same amount", input, describe(again));
        const PriceParse::Result spaced = PriceParse::parse(result.amount->spaced());
        if (!spaced || *spaced.amount != *result.amount)
            fuzz::fail("the spaced form reads back as the same amount", input, describe(spaced));
    } else if (PriceParse::problemText(result.problem).isEmpty()) {
        fuzz::fail("a refusal has a message", input, describe(result));
    }

    const Expected expected = reference(input);
    if (expected.problem != result.problem || (result.amount && result.amount->value() != expected.value))
        fuzz::fail("agrees with the reference reading", input,
                   describe(result) + QStringLiteral(" / reference: %1 %2")
                                          .arg(QString::fromLatin1(problemName(expected.problem)))
                                          .arg(expected.value));

    const QString wide = NameCleanup::toFullWidth(input);
    if (!same(PriceParse::parse(wide), result))
        fuzz::fail("the full-width form means the same", input, describe(PriceParse::parse(wide)));
    return 0;
}
