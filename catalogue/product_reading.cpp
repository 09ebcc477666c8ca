#include "product_reading.h"

#include "name_cleanup.h"

namespace ProductReading {

namespace {

bool isHiragana(char16_t c)
{
    // ぁ … ゖ, and the iteration marks ゝ ゞ.
    return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E;
}

bool isKatakana(char16_t c)
{
    // ァ … ヺ, the long-vowel mark ー and the iteration marks ヽ ヾ; the middle dot ・ is a sign.
    return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FE);
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == 0x3000;
}

} // namespace

ReadingCheck check(QStringView text)
{
    // NameCleanup's full-width form joins a half-width kana with its voiced mark (ｶﾞ → ガ); its other changes
    // (ASCII to full width) only turn a refused character into another refused one.
    ReadingCheck result;
    QString cleaned = NameCleanup::toFullWidth(text);
    qsizetype from = 0;
    qsizetype to = cleaned.size();
    while (from < to && isBlank(cleaned.at(from).unicode()))
        ++from;
    while (to > from && isBlank(cleaned.at(to - 1).unicode()))
        --to;
    result.cleaned = cleaned.mid(from, to - from);
    for (const QChar c : std::as_const(result.cleaned)) {
        if (!isHiragana(c.unicode()) && !isKatakana(c.unicode()) && !isBlank(c.unicode())) {
            result.problem = Problem::NotKana;
            return result;
        }
    }
    if (result.cleaned.size() > Limit)
        result.problem = Problem::TooLong;
    return result;
}

QString spokenForm(QStringView reading)
{
    QString out = reading.toString();
    for (QChar& c : out) {
        if (isHiragana(c.unicode()))
            c = QChar(char16_t(c.unicode() + 0x60));
    }
    return out;
}

} // namespace ProductReading
