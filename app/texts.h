#pragma once

// The screens' own Japanese texts: message titles, messages, what the characters say around amounts, and
// the one way an amount is written with its 円.
//
// Texts that belong to one part of the core stay beside it (the refusals of PriceParse, CatalogueStore and
// printing); the shop model's refusals and everything a screen writes itself stand here, so the wording can
// be read and changed in one place.

#include "amount.h"
#include "outcome.h"

#include <QString>

namespace texts {

// The title of every message that refuses what was typed or pressed.
inline const QString& InputError = Refusal::InputError;

inline const QString Yen = QStringLiteral("円");

enum class Sign
{
    Spaced, // " 150円": a blank where a minus would stand, as the displays and the receipt show amounts
    Plain,  // "150円": as the lines of the prices list
};

// The amount followed by 円.
QString withYen(Amount amount, Sign sign = Sign::Spaced);

// The messages of the shop model's refusals (SaleTally, Tendering, ShopModel), shown by the register and the
// change screen.
namespace shopModel {
inline const QString TotalTooLarge = QStringLiteral("ごうけいが おおきすぎて、これいじょう たせません。");
inline const QString CannotStepBack = QStringLiteral("ごうけいが けいさんできないので、もどれません。");
inline const QString TooMuchMoney = QStringLiteral("これいじょう おかねを うけとれません");
inline const QString ChangeTooLarge = QStringLiteral("おつりが おおきすぎて けいさんできません");
} // namespace shopModel

namespace changeScreen {
// What the character says: the sale's total, and the change once it is worked out.
QString totalIs(Amount total);
QString changeIs(Amount change);
} // namespace changeScreen

namespace receiptScreen {
// The receipt was saved as a PDF file, there being no printer.
QString savedToFile(const QString& file);
} // namespace receiptScreen

namespace registrationScreen {
inline const QString ProductNameTooLong = QStringLiteral("品名は８文字以内で入力してください");
inline const QString UserNameTooLong = QStringLiteral("使用者名は12文字以内で入力してください");
// Row `row` (its full-width digit) has a price refused for `problem`.
QString priceRefused(QChar row, const QString& problem);
// Row `row`'s picture file `path` cannot be read.
QString pictureUnreadable(QChar row, const QString& path);
// Row `row`'s picture could not be made the shop's own, for `problem`.
QString pictureNotCopied(QChar row, const QString& problem);
} // namespace registrationScreen

} // namespace texts
