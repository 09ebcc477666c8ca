#include "texts.h"

namespace texts {

QString withYen(Amount amount, Sign sign)
{
    return (sign == Sign::Spaced ? amount.spaced() : amount.plain()) + Yen;
}

QString changeScreen::totalIs(Amount total)
{
    return QStringLiteral("代金は") + withYen(total) + QStringLiteral("です");
}

QString changeScreen::changeIs(Amount change)
{
    return QStringLiteral("おつりは") + withYen(change) + QStringLiteral("になります");
}

QString shopModel::stillMissing(Amount missing)
{
    return QStringLiteral("あと") + withYen(missing) + QStringLiteral(" たりないよ");
}

QString changeScreen::countedRight(Amount change)
{
    return QStringLiteral("ぴったり！ おつりは") + withYen(change) + QStringLiteral("。よくできました");
}

QString changeScreen::tooMuch(Amount over)
{
    return withYen(over, Sign::Plain) + QStringLiteral(" おおいよ");
}

QString changeScreen::pieceName(int yen)
{
    // Full-width digits, as the money buttons are captioned.
    QString digits = QString::number(yen);
    for (QChar& c : digits)
        c = QChar(c.unicode() - u'0' + 0xFF10);
    return digits + Yen;
}

QString changeScreen::piecesInTray(int count)
{
    return QStringLiteral("×%1").arg(count);
}

QString changeScreen::trayGroup(int yen, int count)
{
    return pieceName(yen) + QStringLiteral(" %1まい").arg(count);
}

QString receiptScreen::savedToFile(const QString& file)
{
    return QStringLiteral("プリンターが ないので、ファイルに ほぞんしました。\n%1").arg(file);
}

QString registrationScreen::priceRefused(QChar row, const QString& problem)
{
    return QStringLiteral("%1ばんの 金額: %2").arg(row, problem);
}

QString registrationScreen::pictureUnreadable(QChar row, const QString& path)
{
    return QStringLiteral("%1ばんの 画像ファイルを 読み込めません。\n%2").arg(row, path);
}

} // namespace texts
