#pragma once

// What the fuzz targets share: turning the fuzzer's bytes into a text, and stopping with a readable account
// when a property does not hold (libFuzzer keeps the input that made it stop as a crash file).

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// The first byte chooses how the rest is read: even as UTF-8 (what a keyboard or a paste gives, and what the
// dictionaries' tokens are written in), odd as raw UTF-16 code units, lone surrogates included, which a text
// box can hold as well.
inline QString text(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return {};
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const auto restSize = static_cast<qsizetype>(size - 1);
    if (data[0] % 2 == 0)
        return QString::fromUtf8(rest, restSize);
    QString units;
    for (qsizetype i = 0; i + 1 < restSize; i += 2)
        units += QChar(char16_t(std::uint8_t(rest[i]) | std::uint8_t(rest[i + 1]) << 8));
    return units;
}

// The code points of a text, for a message.
inline QByteArray codes(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0') + ' ';
    return out.trimmed();
}

[[noreturn]] inline void fail(const char* property, const QString& input, const QString& got = {})
{
    std::fprintf(stderr, "\nPROPERTY FAILED: %s\n  input: \"%s\" [%s]\n  got:   \"%s\" [%s]\n", property,
                 input.toUtf8().constData(), codes(input).constData(), got.toUtf8().constData(),
                 codes(got).constData());
    std::abort();
}

} // namespace fuzz
