#pragma once

// The screens' own Japanese texts: message titles, messages, what the characters say around amounts, and
// the one way an amount is written with its 円.
//
// Texts that belong to one part of the core stay beside it (the refusals of PriceParse, CatalogueStore and
// printing); the shop model's refusals and everything a screen writes itself stand here, so the wording can
// be read and changed in one place.

#include "amount.h"
#include "outcome.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace texts {

// The title of every message that refuses what was typed or pressed.
inline const QString& InputError = Refusal::InputError;

inline const QString Yen = QStringLiteral("円");

enum class Sign
{
    Spaced, // " 150円": a blank where a minus would stand, as the displays and the receipt show amounts
    Plain,  // "150円": as the lines of the prices list
};

// The amount followed by 円.
QString withYen(Amount amount, Sign sign = Sign::Spaced);

// The messages of the shop model's refusals (SaleTally, Tendering, ShopModel), shown by the register and the
// change screen.
namespace shopModel {
inline const QString TotalTooLarge = QStringLiteral("ごうけいが おおきすぎて、これいじょう たせません。");
inline const QString CannotStepBack = QStringLiteral("ごうけいが けいさんできないので、もどれません。");
inline const QString TooMuchMoney = QStringLiteral("これいじょう おかねを うけとれません");
inline const QString ChangeTooLarge = QStringLiteral("おつりが おおきすぎて けいさんできません");
inline const QString TrayTooFull = QStringLiteral("これいじょう おつりに いれられません");
// Less money than the total was handed over: how much is missing ("あと 100円 たりないよ"), or, when even
// that does not fit an amount, only that money is missing.
QString stillMissing(Amount missing);
inline const QString MoneyMissing = QStringLiteral("おかねが たりないよ");
// A receipt in practice before the change was counted right or the answer shown.
inline const QString CountFirst = QStringLiteral("おつりを かぞえてから レシートを だしてね");
} // namespace shopModel

namespace changeScreen {
// What the character says: the sale's total, and the change once it is worked out.
QString totalIs(Amount total);
QString changeIs(Amount change);

// Practice: the change display while the child counts, and what the character says.
inline const QString Unknown = QStringLiteral("？");
inline const QString CountTheChange = QStringLiteral("おつりを かぞえてね");
QString countedRight(Amount change);   // "ぴったり！ おつりは 380円。よくできました"
QString tooMuch(Amount over);          // "50円 おおいよ"
QString pieceName(int yen);            // "１００円", as the money buttons read
QString piecesInTray(int count);       // "×3", under a kind's picture in the tray and on a grouped place
QString trayGroup(int yen, int count); // "１００円 3まい", for screen readers
// A place of the laid-out change, for screen readers: "１００円" for one piece, "１００円 ×4" for four.
QString laidOut(int yen, int count);
} // namespace changeScreen

// The lessons (Lessons): what the customer, the shopkeeper and the checks say. Amounts are written plain
// ("380円"), each with its words around it as one phrase.
namespace lessons {
// "レベル 3", as the menu shows a level.
QString levelName(int level);
// The customer asks for its products by name: "りんごと パンを ください".
QString request(const QStringList& names);
// The shopkeeper's total: "ぜんぶで 380円です".
QString totalIs(Amount total);
// The customer hands its money over: "1000円で おねがいします".
QString payWith(Amount paid);
// The child's payment: too little ("あと 80円 ください"); a piece that is not needed ("100円は なくても
// たりるよ"); exactly the total ("ぴったり！ ちょうど 380円。すごいね"); enough, the change comes back.
QString pleaseMore(Amount missing);
QString notNeeded(int piece);
QString exactPayment(Amount total);
inline const QString ChangeComesBack = QStringLiteral("ありがとう。おつりを どうぞ");
// Right, in more pieces than it takes, where the fewest are asked for; and the praise of the fewest.
inline const QString FewerPieces = QStringLiteral("もっと すくない まいすうでも できるよ");
inline const QString FewestPieces = QStringLiteral("いちばん すくない まいすうだね。すごい！");
// Counting on: the first step starts from the total ("380円に 20円で 400円"), the others go on from the sum
// ("100円で 500円"); then the change ("おつりは 620円です"), or, with no change, the total taken as it is.
QString countFrom(Amount total, Amount given, Amount sum);
QString countOn(Amount given, Amount sum);
QString changeIs(Amount change);
QString noChange(Amount total);
// The paying lesson's screen: its title, what the child is asked to do, the answer shown after two misses,
// and a level reached ("レベル 4に なったよ！").
inline const QString PayingTitle = QStringLiteral("おかいもの");
inline const QString PayPrompt = QStringLiteral("さいふから おかねを だして「はらう」を おしてね");
inline const QString AnswerShown = QStringLiteral("こうやって はらえるよ");
QString levelUp(int level);
// The built-in prices are used: said on the notice line for the grown-ups, never spoken.
inline const QString BuiltInPricesNote = QStringLiteral("（れんしゅう用の ねだんです）");
// The names of the built-in products, for a shop with no product named yet (slots 1..6).
inline const QStringList BuiltInNames = {QStringLiteral("りんご"), QStringLiteral("バナナ"),
                                         QStringLiteral("パン"),   QStringLiteral("ぎゅうにゅう"),
                                         QStringLiteral("たまご"), QStringLiteral("ジュース")};
// A customer leaves; the last of a round says goodbye.
inline const QString Thanks = QStringLiteral("ありがとう！");
inline const QString Goodbye = QStringLiteral("ありがとう！ きょうは これで おしまい。また くるね。バイバイ");
// A customer comes: its greeting before it asks; a product it did not ask for, taken back kindly; every
// product there; かいけい pressed before they are; the answer shown after two misses, before the counting-on;
// and what the child does next.
inline const QString CustomerHello = QStringLiteral("こんにちは。");
inline const QString NotThisOne = QStringLiteral("それは たのんで いないの。もどしておくね。");
inline const QString AllThere = QStringLiteral("ぜんぶ そろったね。「かいけい」を おしてね");
inline const QString NotAllThere = QStringLiteral("まだ ぜんぶ そろって いないよ。");
inline const QString ChangeCountedOn = QStringLiteral("おつりは こうやって かぞえるよ。");
inline const QString ThenReceipt = QStringLiteral("「レシート」を おしてね");
} // namespace lessons

namespace registerScreen {
inline const QString PracticeMenu = QStringLiteral("れんしゅう(&R)");
inline const QString CountChangeCommand = QStringLiteral("おつりを じぶんで かぞえる");
inline const QString CustomerCommand = QStringLiteral("おきゃくさんが くるよ");
inline const QString PayingCommand = QStringLiteral("おかいもの");
// The section of the lessons' levels, and each lesson's level menu: "おかいもの　レベル 3".
inline const QString LevelSection = QStringLiteral("レベル");
QString levelMenu(const QString& lesson, int level);
} // namespace registerScreen

namespace receiptScreen {
// The receipt went to the printer.
inline const QString Printed = QStringLiteral("レシートを いんさつしました。プリンターを みてね。");
// The receipt was saved as a PDF file in the documents folder (or the home folder), there being no printer;
// the file's path stands alone on the last line.
QString savedInFolder(bool documents, const QString& file);
// The name of a receipt's PDF file, before it is made safe: the shop's name, the word receipt, the time.
QString fileName(const QString& shopName, const QDateTime& when);
// Where a printed receipt of several pages goes on: at the top of page `page` (from 1) of `pages`, and at the
// bottom of a page that goes on.
QString continuedFrom(int page, int pages);
QString continuesOn(int page, int pages);
} // namespace receiptScreen

namespace registrationScreen {
inline const QString ProductNameTooLong = QStringLiteral("品名は８文字以内で入力してください");
inline const QString UserNameTooLong = QStringLiteral("使用者名は12文字以内で入力してください");
// A product's reading (よみ) holds something else than kana, or is too long.
inline const QString ReadingNotKana = QStringLiteral("よみはひらがなかカタカナで入力してください");
inline const QString ReadingTooLong = QStringLiteral("よみは20文字以内で入力してください");
// The よみ button of a row and the box it opens: what the box is for, and the button's tip once a reading
// is given.
inline const QString ReadingCaption = QStringLiteral("よみ");
inline const QString ReadingPrompt =
    QStringLiteral("キャラクターが言う読み方（ひらがなかカタカナ）。空なら品名のまま読みます。");
QString readingTip(const QString& reading);
// Row `row` (its full-width digit) has a price refused for `problem`.
QString priceRefused(QChar row, const QString& problem);
// Row `row`'s picture file `path` cannot be read.
QString pictureUnreadable(QChar row, const QString& path);
// Row `row`'s picture could not be made the shop's own, for `problem`.
QString pictureNotCopied(QChar row, const QString& problem);
// Added to the store's refusal when another program holds the catalogue at the confirm.
inline const QString CatalogueHeld = QStringLiteral(
    "入力した内容はそのままです。ほかのプログラムを終わらせてから、もう一度「これでよし」を押してください。");
// The window's close button while a box holds an edit: a question, answered はい or いいえ.
inline const QString DiscardEdits = QStringLiteral("変更した内容は保存されません。閉じてもよいですか？");
// 「ピポラについて」, the registration screen's button for the grown-ups: its box's title.
inline const QString AboutTitle = QStringLiteral("ピポラについて");

} // namespace registrationScreen

// The program's version and the credits of its voice and speech engine, as --version and the about box
// tell them. The voice's licence asks that it be credited wherever the program says who made what.
QString credits();

} // namespace texts
