#pragma once

// NameCleanup: what the registration screen does to a product name when its box is left, and to the user's
// name at every change of its box.
//
// A name is first written in full width (the way the names look on the register and the receipt), then freed
// of leading ideographic spaces; a name still longer than its limit is refused as a whole, never cut short.
// Everything here works on plain strings, so the screen only moves texts between its boxes and these
// functions.

#include <QString>
#include <QStringView>

namespace NameCleanup {

inline constexpr int ProductNameLimit = 8;
inline constexpr int UserNameLimit = 12;

// The full-width form of a text: ASCII U+0021..U+007E become U+FF01..U+FF5E, the space becomes the
// ideographic space U+3000, half-width katakana and punctuation become full-width ones, a half-width kana
// followed by a half-width (semi-)voiced mark becomes one voiced kana (ｶﾞ → ガ, ﾊﾟ → パ, ｳﾞ → ヴ), a mark
// standing alone becomes ゛ or ゜. Every other character stays as it is.
QString toFullWidth(QStringView text);

// The text without the ideographic spaces it begins with; spaces inside or at the end stay.
QString stripLeadingIdeographicSpaces(QStringView text);

// Characters as the reader sees them: a surrogate pair or a letter with combining marks counts once.
int visibleLength(QStringView text);

struct NameCheck
{
    QString cleaned;      // the text converted and stripped: what the box holds once the check is done
    bool tooLong = false; // cleaned has more characters than the limit: refused, to be mended in the box
};

// Both clean-up steps and the length check against limit.
NameCheck checkName(QStringView text, int limit);
inline NameCheck checkProductName(QStringView text)
{
    return checkName(text, ProductNameLimit);
}
inline NameCheck checkUserName(QStringView text)
{
    return checkName(text, UserNameLimit);
}

} // namespace NameCleanup
