#include "speech_text.h"

#include <QStringView>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isMinus(QChar c)
{
    // After NFKC the full-width minus (－) is already '-'; the mathematical minus (−) stays as it is.
    return c == u'-' || c == QChar(0x2212);
}

bool isYenSign(QChar c)
{
    // NFKC turns ￥ into ¥.
    return c == QChar(0x00A5);
}

// Whether `c` is something a voice can say: a letter (kana and kanji included) or a digit.
bool isSayable(char32_t c)
{
    return QChar::isLetterOrNumber(c);
}

// Where the first character a voice can say begins in `text` (its size: none), by whole characters, so that
// a kanji outside the basic plane (𠮷) counts as one.
qsizetype firstSayable(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype at = i;
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (isSayable(c))
            return at;
    }
    return text.size();
}

// Whether the comma at `at` groups the digits of a number: a digit before it, then exactly three digits.
bool isGroupingComma(const QString& text, qsizetype at)
{
    if (at == 0 || text[at] != u',' || !isDigit(text[at - 1]) || at + 3 >= text.size())
        return false;
    for (qsizetype k = at + 1; k <= at + 3; ++k) {
        if (!isDigit(text[k]))
            return false;
    }
    return at + 4 >= text.size() || !isDigit(text[at + 4]);
}

// The digits of the number starting at `at`, without its grouping commas; `end` is set past it.
QString numberAt(const QString& text, qsizetype at, qsizetype& end)
{
    QString digits;
    end = at;
    while (end < text.size() && (isDigit(text[end]) || isGroupingComma(text, end))) {
        if (text[end] != u',')
            digits += text[end];
        ++end;
    }
    return digits;
}

// Whether a minus sign at `at` is a dash between two words or numbers ("3-2", "A-5") rather than a sign.
bool isDash(const QString& text, qsizetype at)
{
    if (at == 0)
        return false;
    const QChar before = text[at - 1];
    return isDigit(before) || (before.unicode() < 0x80 && before.isLetter());
}

// Counters written in kana after a number, and the kanji Open JTalk reads them by: with the kanji it makes
// the number's sound change (6本 ロッポン, 1本 イッポン, 10個 ジュッコ), with the kana it reads the digits
// alone (ロクポン, イチポン, ジューコ). The voiced and half-voiced spellings a child or parent may write for
// the sound they hear (ぽん, びき) all stand for the one counter. Longer spellings come first.
struct KanaCounter
{
    QStringView kana;
    QChar kanji;
};
constexpr KanaCounter kKanaCounters[] = {
    {u"ほん", u'本'}, {u"ぽん", u'本'}, {u"ぼん", u'本'}, {u"ひき", u'匹'}, {u"びき", u'匹'},
    {u"ぴき", u'匹'}, {u"まい", u'枚'}, {u"さつ", u'冊'}, {u"こ", u'個'},
};

// The kanji of the kana counter at `at` and its length in `length`; a null character when there is none.
// さつまいも is a word, not 冊 and まいも.
QChar kanaCounterAt(const QString& text, qsizetype at, qsizetype& length)
{
    const QStringView rest = QStringView(text).sliced(at);
    if (rest.startsWith(u"さつまいも"))
        return {};
    for (const KanaCounter& counter : kKanaCounters) {
        if (rest.startsWith(counter.kana)) {
            length = counter.kana.size();
            return counter.kanji;
        }
    }
    return {};
}

} // namespace

namespace speechText {

QString forSpeech(const QString& text)
{
    const QString normal = text.normalized(QString::NormalizationForm_KC);
    if (firstSayable(normal) == normal.size())
        return {};
    QString out;
    out.reserve(normal.size() + 8);
    qsizetype i = 0;
    while (i < normal.size()) {
        const QChar c = normal[i];
        // A sign, then the number it belongs to: [minus] [yen] digits, or [yen] [minus] digits.
        qsizetype at = i;
        bool minus = false;
        bool yen = false;
        if (isMinus(normal[at]) && !isDash(normal, at)) {
            minus = true;
            ++at;
        }
        if (at < normal.size() && isYenSign(normal[at])) {
            yen = true;
            ++at;
        }
        if (!minus && yen && at < normal.size() && isMinus(normal[at])) {
            minus = true;
            ++at;
        }
        if ((minus || yen) && at < normal.size() && isDigit(normal[at])) {
            qsizetype end = at;
            const QString digits = numberAt(normal, at, end);
            if (minus)
                out += QStringLiteral("マイナス");
            out += digits;
            if (yen)
                out += u'円';
            i = end;
            continue;
        }
        if (isDigit(c)) {
            qsizetype end = i;
            out += numberAt(normal, i, end);
            i = end;
            qsizetype counterLength = 0;
            if (const QChar kanji = kanaCounterAt(normal, i, counterLength); !kanji.isNull()) {
                out += kanji;
                i += counterLength;
                continue;
            }
            // No pause between an amount and its 円.
            qsizetype next = i;
            while (next < normal.size() && normal[next].isSpace())
                ++next;
            if (next < normal.size() && normal[next] == u'円')
                i = next;
            continue;
        }
        if (c == u'+') {
            out += QStringLiteral("プラス");
        } else if (isYenSign(c)) {
            out += u'円';
        } else if (c.isSpace()) {
            out += u' ';
        } else {
            out += c;
        }
        ++i;
    }
    // Open JTalk makes a leading symbol a pause, which its label maker then complains about.
    out = out.sliced(firstSayable(out)).simplified();
    if (out.size() > kMaxSpokenLength) {
        qsizetype cut = kMaxSpokenLength;
        if (out[cut - 1].isHighSurrogate())
            --cut;
        out.truncate(cut);
    }
    return out;
}

} // namespace speechText
