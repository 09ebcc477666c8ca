/*
 * Builds the Japanese texts that need an amount, count, name or path filled in. The functions keep
 * no state: each returns a new string made from its arguments and fixed wording. Every Amount is
 * written through withYen, whose sign argument settles whether the blank before the number comes
 * from the amount or from the words around it; coins and bills, passed as int yen, bypass it.
 * Longer phrases are put together from shorter ones, so rewording countOn, pieceName or levelName
 * also changes the texts built on them.
 */
#include "texts.h"

namespace texts {

QString withYen(Amount amount, Sign sign)
{
    return (sign == Sign::Spaced ? amount.spaced() : amount.plain()) + Yen;
}

QString changeScreen::totalIs(Amount total)
{
    // The words end without a blank because the default Spaced amount brings its own: 150 gives
    // "代金は 150円です".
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
    // Plain, since the amount opens the sentence and Spaced would start it with a blank.
    return withYen(over, Sign::Plain) + QStringLiteral(" おおいよ");
}

QString changeScreen::pieceName(int yen)
{
    // Full-width digits, as the money buttons are captioned.
    QString digits = QString::number(yen);
    // Shifts each ASCII digit to its full-width form by its distance from '0': for 100, '1'
    // becomes U+FF11 and each '0' becomes U+FF10.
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

QString changeScreen::laidOut(int yen, int count)
{
    return count > 1 ? pieceName(yen) + u' ' + piecesInTray(count) : pieceName(yen);
}

QString lessons::levelName(int level)
{
    return QStringLiteral("レベル %1").arg(level);
}

QString lessons::levelUp(int level)
{
    return QStringLiteral("レベル %1に なったよ！").arg(level);
}

QString registerScreen::levelMenu(const QString& lesson, int level)
{
    return lesson + QStringLiteral("　") + lessons::levelName(level);
}

QString lessons::request(const QStringList& names)
{
    return names.join(QStringLiteral("と ")) + QStringLiteral("を ください");
}

QString lessons::totalIs(Amount total)
{
    // The blank stands in the words here, so the amount must be Plain; Spaced would put two blanks
    // before the number.
    return QStringLiteral("ぜんぶで ") + withYen(total, Sign::Plain) + QStringLiteral("です");
}

QString lessons::payWith(Amount paid)
{
    return withYen(paid, Sign::Plain) + QStringLiteral("で おねがいします");
}

QString lessons::pleaseMore(Amount missing)
{
    return QStringLiteral("あと ") + withYen(missing, Sign::Plain) + QStringLiteral(" ください");
}

QString lessons::notNeeded(int piece)
{
    return QStringLiteral("%1円は なくても たりるよ").arg(piece);
}

QString lessons::exactPayment(Amount total)
{
    return QStringLiteral("ぴったり！ ちょうど ") + withYen(total, Sign::Plain) +
           QStringLiteral("。すごいね");
}

QString lessons::countFrom(Amount total, Amount given, Amount sum)
{
    // Nothing is added up here: the caller passes a sum that already includes the total and the
    // given money, as 400 for 380 and 20.
    return withYen(total, Sign::Plain) + QStringLiteral("に ") + countOn(given, sum);
}

QString lessons::countOn(Amount given, Amount sum)
{
    return withYen(given, Sign::Plain) + QStringLiteral("で ") + withYen(sum, Sign::Plain);
}

QString lessons::changeIs(Amount change)
{
    return QStringLiteral("おつりは ") + withYen(change, Sign::Plain) + QStringLiteral("です");
}

QString lessons::noChange(Amount total)
{
    return withYen(total, Sign::Plain) + QStringLiteral(" ちょうど ですね。おつりは ありません");
}

QString receiptScreen::savedInFolder(bool documents, const QString& file)
{
    const QString folder =
        documents ? QStringLiteral("ドキュメント フォルダ") : QStringLiteral("ホーム フォルダ");
    return QStringLiteral("プリンターが ないので、レシートを %1に ほぞんしました。\n%2").arg(folder, file);
}

QString receiptScreen::fileName(const QString& shopName, const QDateTime& when)
{
    // Both values go in with one arg call, so a shop name containing "%1" stays as typed; a
    // second, chained call would put the time into it. The outer trimmed drops the blank left in
    // front when the name is empty. Hyphens in the time keep out the colon, which Windows does not
    // allow in file names.
    return QStringLiteral("%1 レシート %2")
        .arg(shopName.trimmed(), when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")))
        .trimmed();
}

QString receiptScreen::continuedFrom(int page, int pages)
{
    return QStringLiteral("つづき（%1/%2）").arg(page).arg(pages);
}

QString receiptScreen::continuesOn(int page, int pages)
{
    return QStringLiteral("つぎの ページに つづく（%1/%2）").arg(page).arg(pages);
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

QString registrationScreen::readingTip(const QString& reading)
{
    return reading.isEmpty() ? QStringLiteral("よみを入れると、キャラクターがその読み方で言います。")
                             : QStringLiteral("よみ：%1").arg(reading);
}

QString credits()
{
    // PIPORA_VERSION has to be defined as a quoted string, because QStringLiteral accepts only a
    // literal.
    return QStringLiteral(
               "ピポラ (pipora) %1\n"
               "こえ: Mei (HTS Voice \"Mei\", © 2009-2013 Nagoya Institute of Technology, CC BY 3.0)\n"
               "Voice: Mei, Copyright (c) 2009-2013 Nagoya Institute of Technology, "
               "licensed under CC BY 3.0\n"
               "Speech: Open JTalk 1.11 (c) 2008-2016 and hts_engine API 1.10 (c) 2001-2015 "
               "Nagoya Institute of Technology, BSD-3-Clause\n")
        .arg(QStringLiteral(PIPORA_VERSION));
}

} // namespace texts
