#pragma once

// Numbers as spoken Japanese, in katakana.
//
// espeak-ng's Japanese voice reads digits one power of ten at a time ("イチヒャク", "ジューセン" for
// 10000) and skips minus signs, so the speech pipeline turns every number into kana itself before
// synthesis, with the sound changes of ordinary speech (サンビャク, ロッピャク, ハッセン).

#include <QString>
#include <QStringView>

namespace JapaneseNumbers {

// The katakana of a whole number written in ASCII digits ("380" → "サンビャクハチジュー"). Numbers of
// more than 16 digits, and digit strings with a leading zero ("007"), are read digit by digit.
QString wholeNumberKana(QStringView digits);

// `text` with every number in it (ASCII digits, optionally grouped by commas, with a decimal part, and a
// minus sign in front of a number that does not follow a letter or digit) replaced by its kana.
QString numbersToKana(const QString& text);

} // namespace JapaneseNumbers
