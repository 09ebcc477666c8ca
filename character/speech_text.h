#pragma once

// What the speech engine is handed of a text the screens say: our own rules, before Open JTalk reads it.
//
// Open JTalk reads most shop Japanese well by itself, but not the signs around amounts, and it must never
// see a long line (its text-to-MeCab step writes past a fixed buffer). So, in this order:
// - NFKC normalisation: full-width digits, letters and signs become their plain forms, half-width kana full;
// - a number's grouping commas go ("1,280" → "1280");
// - a minus sign (-, −, －) right before a number, or before a yen sign and a number, is said マイナス (Open
//   JTalk makes the sign a pause); a minus between two digits or letters stays a dash;
// - a yen sign (¥, ￥) before a number becomes 円 after it ("¥120" → "120円");
// - a counter written in hiragana right after a number becomes its kanji, which Open JTalk reads with the
//   number's sound change ("6ぽん" → "6本" ロッポン, "10こ" → "10個" ジュッコ): こ 個, ほん/ぽん/ぼん 本,
//   まい 枚, ひき/びき/ぴき 匹, さつ 冊;
// - + is said プラス (Open JTalk reads it タス);
// - blanks between a number and 円 go, so no pause comes between them; other runs of white space become one
//   blank, none at either end; symbols before the first letter or digit go (Open JTalk would make them a
//   pause);
// - text with nothing to say (no letter, digit or kana: symbols and blanks only) becomes empty;
// - the result is cut to kMaxSpokenLength characters (never inside a character).
// The balloon shows the text as it was; only the voice hears this form.

#include <QString>

namespace speechText {

// The longest text the voice is handed. The longest phrase the screens make is 17 characters
// ("おつりは-32768円になります"; a product name of at most 8 characters with " -32768円" is 15); this leaves
// room for a longer stored name while keeping Open JTalk's fixed buffers far from full.
constexpr qsizetype kMaxSpokenLength = 40;

QString forSpeech(const QString& text);

} // namespace speechText
