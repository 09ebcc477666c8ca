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

QString registrationScreen::pictureNotCopied(QChar row, const QString& problem)
{
    return QStringLiteral("%1ばんの 画像を おみせに のこせません。\n%2").arg(row, problem);
}

} // namespace texts
