#pragma once

// Amount: a whole number of yen as the till keeps it, a signed 16-bit value.
//
// Every sum and difference of amounts goes through plus()/minus(), which answer std::nullopt when the
// result would leave -32768..32767. Callers check first and change nothing on a refusal, so a sale or a
// payment that would overflow leaves every field and every display exactly as it was.

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

class Amount
{
public:
    static constexpr int Min = -32768;
    static constexpr int Max = 32767;

    constexpr Amount() = default;
    constexpr Amount(qint16 yen) : m_yen(yen) {}

    // The amount for a wider whole number, or nothing when it does not fit.
    static constexpr std::optional<Amount> fromWide(qint64 yen)
    {
        if (yen < Min || yen > Max)
            return std::nullopt;
        return Amount(static_cast<qint16>(yen));
    }

    constexpr qint16 value() const { return m_yen; }

    constexpr std::optional<Amount> plus(Amount other) const { return fromWide(qint64(m_yen) + other.m_yen); }
    constexpr std::optional<Amount> minus(Amount other) const
    {
        return fromWide(qint64(m_yen) - other.m_yen);
    }

    // " 150", " 0", "-150": a blank stands where a minus would.
    QString spaced() const;
    // "150", "0", "-150".
    QString plain() const;

    friend constexpr bool operator==(Amount, Amount) = default;
    friend constexpr auto operator<=>(Amount a, Amount b) { return a.m_yen <=> b.m_yen; }

private:
    qint16 m_yen = 0;
};
