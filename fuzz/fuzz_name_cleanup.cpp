// Fuzzes the clean-up of product and user names (NameCleanup).
//
// For any text: the full-width form leaves no half-width character (nothing in U+0020..U+007E, nothing in
// U+FF61..U+FF9F), the cleaned name does not begin with an ideographic space, cleaning a cleaned name changes
// nothing, and a name is refused exactly when the cleaned text is longer than the limit.

#include "fuzz_support.h"
#include "name_cleanup.h"

namespace {

bool isHalfWidth(char16_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F);
}

void checkFullWidth(const char* property, const QString& input, const QString& output)
{
    for (const QChar c : output)
        if (isHalfWidth(c.unicode()))
            fuzz::fail(property, input, output);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace NameCleanup;
    const QString input = fuzz::text(data, size);

    const QString wide = toFullWidth(input);
    checkFullWidth("toFullWidth leaves no half-width character", input, wide);
    if (toFullWidth(wide) != wide)
        fuzz::fail("toFullWidth is idempotent", input, toFullWidth(wide));

    // The two limits of the screen, and one taken from the input so that every length meets its edge.
    const int ownLimit = size > 1 ? data[size - 1] % 24 : 0;
    for (const int limit : {ProductNameLimit, UserNameLimit, ownLimit}) {
        const NameCheck check = checkName(input, limit);
        checkFullWidth("a cleaned name has no half-width character", input, check.cleaned);
        if (check.cleaned.startsWith(QChar(0x3000)))
            fuzz::fail("a cleaned name does not begin with U+3000", input, check.cleaned);
        if (check.tooLong != (visibleLength(check.cleaned) > limit))
            fuzz::fail("refused exactly when longer than the limit", input, check.cleaned);
        if (visibleLength(check.cleaned) > check.cleaned.size())
            fuzz::fail("a character is at least one code unit", input, check.cleaned);

        const NameCheck again = checkName(check.cleaned, limit);
        if (again.cleaned != check.cleaned || again.tooLong != check.tooLong)
            fuzz::fail("cleaning a cleaned name changes nothing", input, again.cleaned);
    }

    // Only leading ideographic spaces go; the rest of the text is kept as it was.
    const QString stripped = stripLeadingIdeographicSpaces(input);
    if (!input.endsWith(stripped) || stripped.startsWith(QChar(0x3000)))
        fuzz::fail("stripping removes exactly the leading ideographic spaces", input, stripped);
    for (qsizetype i = 0; i < input.size() - stripped.size(); ++i)
        if (input.at(i) != QChar(0x3000))
            fuzz::fail("stripping removes exactly the leading ideographic spaces", input, stripped);
    return 0;
}
