#include "name_cleanup.h"

#include <QTextBoundaryFinder>

#include <array>
#include <string_view>

namespace NameCleanup {

namespace {

constexpr char16_t HalfWidthFirst = 0xFF61;     // ｡
constexpr char16_t HalfWidthLast = 0xFF9F;      // ﾟ
constexpr char16_t HalfVoicedMark = 0xFF9E;     // ﾞ
constexpr char16_t HalfSemiVoicedMark = 0xFF9F; // ﾟ
constexpr char16_t IdeographicSpace = 0x3000;

// Full-width counterparts of U+FF61..U+FF9F, in code order. The two marks map to the spacing ゛ and ゜
// rather than to the combining U+3099/U+309A, so that a lone mark stays visible as its own character.
constexpr std::array<char16_t, HalfWidthLast - HalfWidthFirst + 1> FullWidthKana = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};

bool isHalfWidthKana(char16_t c)
{
    return c >= HalfWidthFirst && c <= HalfWidthLast;
}

// Kana that take the voiced mark ﾞ, and those that also take the semi-voiced mark ﾟ. In the katakana block
// the voiced form follows its plain form directly and the semi-voiced one comes next (ハ バ パ); ウ is the
// one exception, its voiced form ヴ lies elsewhere.
constexpr std::u16string_view Voiceable = u"カキクケコサシスセソタチツテトハヒフヘホ";
constexpr std::u16string_view SemiVoiceable = u"ハヒフヘホ";

// The one kana for a full-width kana and a following half-width mark, or 0 when the pair does not combine.
char16_t combine(char16_t kana, char16_t mark)
{
    if (mark == HalfVoicedMark) {
        if (kana == u'ウ')
            return u'ヴ';
        if (Voiceable.find(kana) != std::u16string_view::npos)
            return char16_t(kana + 1);
    } else if (SemiVoiceable.find(kana) != std::u16string_view::npos) {
        return char16_t(kana + 2);
    }
    return 0;
}

} // namespace

QString toFullWidth(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x21 && c <= 0x7E) {
            out += QChar(char16_t(c - 0x21 + 0xFF01));
        } else if (c == u' ') {
            out += QChar(IdeographicSpace);
        } else if (isHalfWidthKana(c)) {
            const char16_t kana = FullWidthKana[c - HalfWidthFirst];
            if (i + 1 < text.size() && c != HalfVoicedMark && c != HalfSemiVoicedMark) {
                const char16_t next = text[i + 1].unicode();
                if (next == HalfVoicedMark || next == HalfSemiVoicedMark) {
                    if (const char16_t voiced = combine(kana, next)) {
                        out += QChar(voiced);
                        ++i;
                        continue;
                    }
                }
            }
            out += QChar(kana);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString stripLeadingIdeographicSpaces(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start] == QChar(IdeographicSpace))
        ++start;
    return text.mid(start).toString();
}

int visibleLength(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

NameCheck checkName(QStringView text, int limit)
{
    NameCheck check;
    check.cleaned = stripLeadingIdeographicSpaces(toFullWidth(text));
    check.tooLong = visibleLength(check.cleaned) > limit;
    return check;
}

} // namespace NameCleanup
