// Fuzzes the reading of a price box (PriceParse).
//
// For any text: an accepted price lies in -32768..32767 and its plain form reads back as the same amount;
// a refusal carries a kind of the price's refusals and a message. The answer agrees with a reference reading
// written here separately, on whole decimal strings: blanks (space, ideographic space, tab) around, an
// optional sign, ASCII or full-width digits with at most one point, the fraction rounded half to even. And a
// text means the same after the name clean-up's full-width conversion, which turns ASCII digits, signs,
// points and blanks into the full-width ones that the price box also accepts.

#include "fuzz_support.h"
#include "name_cleanup.h"
#include "price_parse.h"

#include <optional>
#include <string>

namespace {

using Kind = Refusal::Kind;

struct Expected
{
    std::optional<Kind> problem; // none: accepted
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
        return {Kind::PriceEmpty};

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
            return {Kind::PriceNotANumber};
        }
    }
    if (whole.empty() && fraction.empty())
        return {Kind::PriceNotANumber};

    const std::size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string::npos ? std::string() : whole.substr(firstDigit);
    if (whole.size() > 6) // a million or more, whatever the fraction
        return {Kind::PriceOutOfRange};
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
        return {Kind::PriceOutOfRange};
    return {std::nullopt, value};
}

const char* problemName(std::optional<Kind> problem)
{
    if (!problem)
        return "accepted";
    switch (*problem) {
    case Kind::PriceEmpty:
        return "empty";
    case Kind::PriceNotANumber:
        return "not a number";
    case Kind::PriceOutOfRange:
        return "out of range";
    default:
        return "?";
    }
}

std::optional<Kind> problemOf(const Outcome<Amount>& r)
{
    return r ? std::nullopt : std::optional<Kind>(r.refusal().kind);
}

QString describe(const Outcome<Amount>& r)
{
    return QString::fromLatin1(problemName(problemOf(r))) +
           (r ? QStringLiteral(" %1").arg(r->value()) : QString());
}

bool same(const Outcome<Amount>& a, const Outcome<Amount>& b)
{
    return bool(a) == bool(b) && (a ? *a == *b : a.refusal() == b.refusal());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::text(data, size);
    const Outcome<Amount> result = PriceParse::parse(input);

    if (result) {
        const int v = result->value();
        if (v < Amount::Min || v > Amount::Max)
            fuzz::fail("an accepted price lies in -32768..32767", input, describe(result));
        const Outcome<Amount> again = PriceParse::parse(result->plain());
        if (!again || *again != *result)
            fuzz::fail("the plain form reads back as the same amount", input, describe(again));
        const Outcome<Amount> spaced = PriceParse::parse(result->spaced());
        if (!spaced || *spaced != *result)
            fuzz::fail("the spaced form reads back as the same amount", input, describe(spaced));
    } else if (result.refusal().message.isEmpty() || result.refusal().title != Refusal::InputError ||
               QByteArray(problemName(result.refusal().kind)) == "?") {
        fuzz::fail("a refusal is a price's, with a message, titled 入力エラー", input, describe(result));
    }

    const Expected expected = reference(input);
    if (expected.problem != problemOf(result) || (result && result->value() != expected.value))
        fuzz::fail("agrees with the reference reading", input,
                   describe(result) + QStringLiteral(" / reference: %1 %2")
                                          .arg(QString::fromLatin1(problemName(expected.problem)))
                                          .arg(expected.value));

    const QString wide = NameCleanup::toFullWidth(input);
    if (!same(PriceParse::parse(wide), result))
        fuzz::fail("the full-width form means the same", input, describe(PriceParse::parse(wide)));
    return 0;
}
