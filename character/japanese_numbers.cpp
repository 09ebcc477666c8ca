#include "japanese_numbers.h"

#include <QRegularExpression>

#include <array>

namespace JapaneseNumbers {

namespace {

const std::array<const char16_t*, 10> kDigit = {u"ゼロ", u"イチ", u"ニ",   u"サン", u"ヨン",
                                                u"ゴ",   u"ロク", u"ナナ", u"ハチ", u"キュー"};

QString digitKana(int d)
{
    return QString::fromUtf16(kDigit[static_cast<size_t>(d)]);
}

QString digitByDigit(QStringView digits)
{
    QString out;
    for (QChar c : digits)
        out += digitKana(c.digitValue());
    return out;
}

// A group of up to four digits (0..9999); `beforeUnit` tells that 万, 億 or 兆 follows, where a lone
// thousand is said イッセン rather than セン.
QString groupKana(int value, bool beforeUnit)
{
    const int thousands = value / 1000;
    const int hundreds = value / 100 % 10;
    const int tens = value / 10 % 10;
    const int ones = value % 10;
    QString out;
    switch (thousands) {
    case 0:
        break;
    case 1:
        out += beforeUnit ? QStringLiteral(u"イッセン") : QStringLiteral(u"セン");
        break;
    case 3:
        out += QStringLiteral(u"サンゼン");
        break;
    case 8:
        out += QStringLiteral(u"ハッセン");
        break;
    default:
        out += digitKana(thousands) + QStringLiteral(u"セン");
    }
    switch (hundreds) {
    case 0:
        break;
    case 1:
        out += QStringLiteral(u"ヒャク");
        break;
    case 3:
        out += QStringLiteral(u"サンビャク");
        break;
    case 6:
        out += QStringLiteral(u"ロッピャク");
        break;
    case 8:
        out += QStringLiteral(u"ハッピャク");
        break;
    default:
        out += digitKana(hundreds) + QStringLiteral(u"ヒャク");
    }
    if (tens == 1)
        out += QStringLiteral(u"ジュー");
    else if (tens > 1)
        out += digitKana(tens) + QStringLiteral(u"ジュー");
    if (ones > 0)
        out += digitKana(ones);
    return out;
}

// The unit after a group, with the sound changes of 一兆, 八兆, 十兆.
QString groupWithUnit(int group, int unitIndex)
{
    static const std::array<const char16_t*, 4> units = {u"", u"マン", u"オク", u"チョー"};
    if (unitIndex == 0)
        return groupKana(group, false);
    if (unitIndex == 3) {
        // 一兆 イッチョー, 八兆 ハッチョー, 十兆 ジュッチョー: the group's last sound fuses with チョー.
        if (group == 1)
            return QStringLiteral(u"イッチョー");
        QString head = groupKana(group, true);
        if (group % 10 == 8)
            return head.chopped(2) + QStringLiteral(u"ハッチョー");
        if (group % 10 == 0 && group / 10 % 10 != 0)
            return head.chopped(3) + QStringLiteral(u"ジュッチョー");
    }
    QString head = group == 1 ? QStringLiteral(u"イチ") : groupKana(group, true);
    return head + QString::fromUtf16(units[static_cast<size_t>(unitIndex)]);
}

} // namespace

QString wholeNumberKana(QStringView digits)
{
    if (digits.isEmpty())
        return {};
    if (digits.size() > 16 || (digits.size() > 1 && digits.front() == u'0'))
        return digitByDigit(digits);
    if (digits.size() == 1 && digits.front() == u'0')
        return digitKana(0);
    QString out;
    const qsizetype n = digits.size();
    // Groups of four digits from the right: 兆, 億, 万, ones.
    for (int unit = 3; unit >= 0; --unit) {
        const qsizetype end = n - 4 * unit;
        const qsizetype begin = std::max<qsizetype>(0, end - 4);
        if (end <= 0)
            continue;
        const int group = digits.sliced(begin, end - begin).toInt();
        if (group > 0)
            out += groupWithUnit(group, unit);
    }
    return out;
}

QString numbersToKana(const QString& text)
{
    // A minus counts only where it cannot be a hyphen inside a word ("A-1").
    static const QRegularExpression number(
        QStringLiteral(R"(((?<![\p{L}\p{N}])-)?([0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\.([0-9]+))?)"));
    QString out;
    qsizetype last = 0;
    auto it = number.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).sliced(last, m.capturedStart() - last);
        if (!m.captured(1).isEmpty())
            out += QStringLiteral(u"マイナス");
        QString whole = m.captured(2);
        whole.remove(u',');
        out += wholeNumberKana(whole);
        if (m.capturedLength(3) > 0)
            out += QStringLiteral(u"テン") + digitByDigit(m.capturedView(3));
        last = m.capturedEnd();
    }
    out += QStringView(text).sliced(last);
    return out;
}

} // namespace JapaneseNumbers
