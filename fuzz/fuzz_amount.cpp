// Fuzzes Amount: checked sums and differences, and the two text forms.
//
// The input is a run of a sale: a starting amount, then steps of an operation byte and a 16-bit operand.
// Each checked step must equal the same step in 64-bit arithmetic whenever it answers, and refuse exactly
// when the 64-bit result leaves -32768..32767; a refused step leaves the running amount as it was, as the
// till does. Every amount met is also written in both text forms and compared with the decimal digits.

#include "amount.h"
#include "fuzz_support.h"

#include <charconv>
#include <cstring>

namespace {

[[noreturn]] void fail(const char* property, qint64 a, qint64 b, const QString& got = {})
{
    fuzz::fail(property, QStringLiteral("%1, %2").arg(a).arg(b), got);
}

qint16 read16(const std::uint8_t* p)
{
    return static_cast<qint16>(std::uint16_t(p[0] | p[1] << 8));
}

// The expected texts are written into a buffer on the stack and compared as Latin-1, so that the only
// allocations a run makes are those of the text forms under test: the fuzzer's malloc hooks and the
// sanitizer's allocation stacks cost more than everything else a step does.
void checkTexts(Amount a)
{
    char digits[8]; // " -32768"
    digits[0] = ' ';
    const auto [end, error] = std::to_chars(digits + 1, digits + sizeof digits, a.value());
    if (error != std::errc())
        fail("the decimal number fits its buffer", a.value(), 0);
    const QLatin1String plain(digits + 1, end);
    if (a.plain() != plain)
        fail("plain() is the decimal number", a.value(), 0, a.plain());
    const QLatin1String spaced = a.value() < 0 ? plain : QLatin1String(digits, end);
    if (a.spaced() != spaced)
        fail("spaced() is a blank or a minus, then the digits", a.value(), 0, a.spaced());
}

void checkStep(Amount running, Amount operand, bool add, Amount& next)
{
    const qint64 wide =
        add ? qint64(running.value()) + operand.value() : qint64(running.value()) - operand.value();
    const std::optional<Amount> checked = add ? running.plus(operand) : running.minus(operand);
    const bool fits = wide >= Amount::Min && wide <= Amount::Max;
    if (checked.has_value() != fits)
        fail(add ? "plus refuses exactly when out of range" : "minus refuses exactly when out of range",
             running.value(), operand.value());
    if (checked && checked->value() != wide)
        fail(add ? "plus equals the wide sum" : "minus equals the wide difference", running.value(),
             operand.value(), QString::number(checked->value()));
    if (Amount::fromWide(wide) != checked)
        fail("fromWide agrees with the checked step", running.value(), operand.value());
    next = checked.value_or(running);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    Amount running(read16(data));
    checkTexts(running);
    for (std::size_t i = 2; i + 3 <= size; i += 3) {
        const Amount operand(read16(data + i + 1));
        checkTexts(operand);
        Amount next;
        checkStep(running, operand, data[i] % 2 == 0, next);
        // The other operation on the same pair, so both are met for every pair the fuzzer finds.
        Amount unused;
        checkStep(running, operand, data[i] % 2 != 0, unused);
        running = next;
        checkTexts(running);
    }

    // A wide value of any size: fromWide keeps exactly the values in range.
    if (size >= 8) {
        qint64 wide = 0;
        std::memcpy(&wide, data + size - 8, sizeof wide);
        const std::optional<Amount> a = Amount::fromWide(wide);
        if (a.has_value() != (wide >= Amount::Min && wide <= Amount::Max) || (a && a->value() != wide))
            fail("fromWide keeps exactly the values in range", wide, 0);
    }
    return 0;
}
