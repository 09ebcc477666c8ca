#pragma once

// ProductReading: the reading (よみ) a parent may give a product on the registration screen, for the
// character to say instead of the name's own reading: a name Open JTalk misreads ("特売品", a child's word
// for something, a family's name for a toy) is said as the parent wrote it.
//
// A reading is kana only: hiragana, katakana, the long-vowel mark and blanks. Half-width katakana are taken
// as their full-width forms, and blanks at either end go. The voice is handed the katakana form: Open JTalk
// reads katakana as it is written, where hiragana may be taken for particles (は as ワ) or for words of the
// dictionary with another reading.

#include <QString>
#include <QStringView>

namespace ProductReading {

// The longest reading, in characters: with " -32768円" the product's phrase stays well within what the
// voice is handed (speechText::kMaxSpokenLength).
inline constexpr int Limit = 20;

enum class Problem
{
    None,
    NotKana, // a letter, digit or sign that is no kana, long-vowel mark or blank
    TooLong, // more than Limit characters
};

struct ReadingCheck
{
    QString cleaned; // half-width kana made full, blanks at either end removed
    Problem problem = Problem::None;
};

ReadingCheck check(QStringView text);

// The reading as the voice is handed it: hiragana made katakana, everything else as it is.
QString spokenForm(QStringView reading);

} // namespace ProductReading
