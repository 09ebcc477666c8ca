#pragma once

// PriceParse: the text of a price box as an amount of yen.
//
// The registration screen's confirm turns each price box into a product price. A price may be typed with
// either width of digits, a sign, a decimal point and surrounding blanks; a fraction rounds to the nearest
// whole yen, halves to the even neighbour, worked on the decimal digits themselves so that no binary
// rounding slips in ("2.5000000000000001" is above the half and rounds up). Anything else, and a whole number
// outside -32768..32767, is refused (PriceEmpty, PriceNotANumber, PriceOutOfRange) with a message telling
// why, so the caller can stop before it changes anything.

#include "amount.h"
#include "outcome.h"

#include <QString>
#include <QStringView>

namespace PriceParse {

// The messages of the refusals, for a message box titled 入力エラー.
inline const QString EmptyText = QStringLiteral("金額を入力してください");
inline const QString NotANumberText = QStringLiteral("金額は数字で入力してください");
inline const QString OutOfRangeText = QStringLiteral("金額は-32768から32767までの数で入力してください");

// Accepts, around optional blanks (U+0020, U+3000, tab): an optional sign (+ - ＋ － −), then digits
// (0-9 or ０-９) with at most one decimal point (. or ．) and at least one digit.
Outcome<Amount> parse(QStringView text);

} // namespace PriceParse
