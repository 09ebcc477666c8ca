/*
 * Runs the window where a sale is paid: money is handed over piece by piece, the change is worked
 * out, and in practice a child counts it from a drawer into a tray. The rules and the sums live in
 * Tendering, Counting, CustomerLesson and ShopModel, which work on the shared ShopState; the
 * handlers here call one of them and then show, speak and record its outcome. What is in sight
 * follows from the Count in that state through showView(), so the model has to change before the
 * view is renewed. While a customer of the lesson stands at the till, handing over, checking and
 * answering take the customer's path instead. receipt() ends the sale and unloads the window.
 */
#include "change_screen.h"

#include "catalogue_store.h"
#include "character.h"
#include "counting.h"
#include "customer_lesson.h"
#include "dialogs.h"
#include "lesson_levels.h"
#include "screens.h"
#include "shop_model.h"
#include "shop_state.h"
#include "tendering.h"
#include "text_fit.h"
#include "texts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace form;

namespace {

// Colours are written with red in the high byte, then green, then blue: Blue is 0x0000FF, and
// Pink, 0xFFC0C0, has its full red first.
constexpr int Black = 0x000000;
constexpr int Grey = 0xE0E0E0;
constexpr int Cream = 0xFFFFC0;
constexpr int Pink = 0xFFC0C0;
constexpr int Blue = 0x0000FF;
constexpr int White = 0xFFFFFF;
constexpr Font ButtonFont = {PGothic, 20.25, Bold};
constexpr Font PieceFont = {PGothic, 14.25, Bold};

// In the order of the design. The coin grid lies above the money pictures it overlaps (the constructor
// stacks it there); its slots let clicks through (no Clickable flag), so an empty slot never takes a press
// meant for the money picture beneath it.
// clang-format off
constexpr Control Controls[] = {
    {.name = "titleLabel", .kind = Kind::Label, .caption = "おつりのけいさん", .left = 240, .top = 240, .width = 4215, .height = 495, .font = {PGothic, 26.25, Bold | Italic}, .fore = 0xFF00FF},
    {.name = "totalHeading", .kind = Kind::Label, .caption = "だいきん", .left = 6360, .top = 1440, .width = 2775, .height = 495, .font = {PGothic, 26.25, Bold}, .fore = Black, .flags = AlignCentre | NeverCovered},
    {.name = "totalDisplay", .kind = Kind::TextBox, .caption = "0", .left = 9120, .top = 1320, .width = 1815, .height = 825, .font = {PGothic, 36, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus | NeverCovered},
    {.name = "totalYen", .kind = Kind::Label, .caption = "円", .left = 11040, .top = 1440, .width = 495, .height = 735, .font = {PGothic, 27.75, Bold}, .flags = NeverCovered},
    {.name = "tenderedHeading", .kind = Kind::Label, .caption = "あずかりきん", .left = 6360, .top = 3000, .width = 2775, .height = 495, .font = {PGothic, 24, Bold}, .fore = Black, .flags = AlignCentre | NeverCovered},
    {.name = "tenderedDisplay", .kind = Kind::TextBox, .caption = "0", .left = 9120, .top = 2880, .width = 1815, .height = 825, .font = {PGothic, 36, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus | NeverCovered},
    {.name = "tenderedYen", .kind = Kind::Label, .caption = "円", .left = 11040, .top = 3000, .width = 495, .height = 735, .font = {PGothic, 27.75, Bold}, .flags = NeverCovered},
    {.name = "calculateButton", .kind = Kind::Button, .caption = "けいさん", .left = 6600, .top = 4200, .width = 2415, .height = 975, .font = ButtonFont, .back = Cream, .flags = Graphical},
    {.name = "clearButton", .kind = Kind::Button, .caption = "クリア", .left = 9360, .top = 4200, .width = 2175, .height = 975, .font = ButtonFont, .back = Cream, .flags = Graphical},
    {.name = "receiptButton", .kind = Kind::Button, .caption = "レシート", .left = 9360, .top = 5520, .width = 2175, .height = 975, .font = ButtonFont, .back = Pink, .flags = Graphical},
    {.name = "changeHeading", .kind = Kind::Label, .caption = "おつりは", .left = 6360, .top = 6360, .width = 2535, .height = 495, .font = {PGothic, 24, Bold}, .fore = Black, .flags = AlignCentre | NeverCovered},
    {.name = "changeDisplay", .kind = Kind::TextBox, .caption = "0", .left = 6960, .top = 7080, .width = 3255, .height = 1065, .font = {PGothic, 48, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus | NeverCovered},
    {.name = "changeYen", .kind = Kind::Label, .caption = "円", .left = 10440, .top = 7200, .width = 855, .height = 735, .font = {PGothic, 36, Bold}, .flags = NeverCovered},
    // Its blue fill colour is set but never painted: the rectangle is an outline only.
    {.name = "moneyFrame", .kind = Kind::Shape, .left = 360, .top = 960, .width = 5775, .height = 7455, .fore = 0x0000FF, .back = 0x0000FF, .borderWidth = 2},
    {.name = "moneyPicture1", .kind = Kind::Image, .left = 600, .top = 1200, .width = 1215, .height = 1215, .flags = Clickable},
    {.name = "moneyPicture2", .kind = Kind::Image, .left = 2520, .top = 1080, .width = 1335, .height = 1365, .flags = Clickable},
    {.name = "moneyPicture3", .kind = Kind::Image, .left = 4560, .top = 1200, .width = 1215, .height = 1215, .flags = Clickable},
    {.name = "moneyButton1", .kind = Kind::Button, .caption = "５円", .left = 600, .top = 2520, .width = 1215, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "moneyButton2", .kind = Kind::Button, .caption = "１０円", .left = 2520, .top = 2520, .width = 1335, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "moneyButton3", .kind = Kind::Button, .caption = "５０円", .left = 4560, .top = 2520, .width = 1215, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "moneyPicture4", .kind = Kind::Image, .left = 1320, .top = 3360, .width = 1335, .height = 1335, .flags = Clickable},
    {.name = "moneyPicture5", .kind = Kind::Image, .left = 3720, .top = 3300, .width = 1455, .height = 1455, .flags = Clickable},
    {.name = "moneyButton4", .kind = Kind::Button, .caption = "１００円", .left = 1200, .top = 4800, .width = 1575, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "moneyButton5", .kind = Kind::Button, .caption = "５００円", .left = 3720, .top = 4800, .width = 1575, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "moneyPicture6", .kind = Kind::Image, .left = 960, .top = 5640, .width = 4560, .height = 2205, .flags = Clickable},
    {.name = "moneyButton6", .kind = Kind::Button, .caption = "１０００円", .left = 2280, .top = 7880, .width = 2055, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "coinSlot1", .kind = Kind::Image, .left = 1080, .top = 1920, .width = 1335, .height = 1335},
    {.name = "coinSlot2", .kind = Kind::Image, .left = 2640, .top = 1920, .width = 1335, .height = 1335},
    {.name = "coinSlot3", .kind = Kind::Image, .left = 4200, .top = 1920, .width = 1335, .height = 1335},
    {.name = "coinSlot4", .kind = Kind::Image, .left = 1080, .top = 3480, .width = 1335, .height = 1335},
    {.name = "coinSlot5", .kind = Kind::Image, .left = 2640, .top = 3480, .width = 1335, .height = 1335},
    {.name = "coinSlot6", .kind = Kind::Image, .left = 4200, .top = 3480, .width = 1335, .height = 1335},
    {.name = "coinSlot7", .kind = Kind::Image, .left = 1080, .top = 5040, .width = 1335, .height = 1335},
    {.name = "coinSlot8", .kind = Kind::Image, .left = 2640, .top = 5040, .width = 1335, .height = 1335},
    {.name = "coinSlot9", .kind = Kind::Image, .left = 4200, .top = 5040, .width = 1335, .height = 1335},
    // A place that stands for several pieces of one kind says how many ("×4"), on its lower right corner, reaching
    // into the gap beside and below it; the count lets clicks through as its place does.
    {.name = "coinCount1", .kind = Kind::Label, .left = 1725, .top = 2985, .width = 840, .height = 375, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | SingleBorder | Hidden | NeverCovered},
    {.name = "coinCount2", .kind = Kind::Label, .left = 3285, .top = 2985, .width = 840, .height = 375, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | SingleBorder | Hidden | NeverCovered},
    {.name = "coinCount3", .kind = Kind::Label, .left = 4845, .top = 2985, .width = 840, .height = 375, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | SingleBorder | Hidden | NeverCovered},
    {.name = "coinCount4", .kind = Kind::Label, .left = 1725, .top = 4545, .width = 840, .height = 375, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | SingleBorder | Hidden | NeverCovered},
    {.name = "coinCount5", .kind = Kind::Label, .left = 3285, .top = 4545, .width = 840, .height = 375, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | SingleBorder | Hidden | NeverCovered},
    {.name = "coinCount6", .kind = Kind::Label, .left = 4845, .top = 4545, .width = 840, .height = 375, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | SingleBorder | Hidden | NeverCovered},
    {.name = "coinCount7", .kind = Kind::Label, .left = 1725, .top = 6105, .width = 840, .height = 375, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | SingleBorder | Hidden | NeverCovered},
    {.name = "coinCount8", .kind = Kind::Label, .left = 3285, .top = 6105, .width = 840, .height = 375, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | SingleBorder | Hidden | NeverCovered},
    {.name = "coinCount9", .kind = Kind::Label, .left = 4845, .top = 6105, .width = 840, .height = 375, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | SingleBorder | Hidden | NeverCovered},
    // Between the title and the character, two lines: how much money is missing, what to do next in practice.
    {.name = "notice", .kind = Kind::Label, .left = 4560, .top = 180, .width = 5880, .height = 1020, .font = {PGothic, 15.75, Bold}, .fore = Blue, .flags = AlignCentre | NeverCovered},
    // Practice, inside the money's frame while the money is hidden: the drawer above, the tray below, each
    // kind at the same place in both (1, 5, 10, 50 yen; 100, 500 yen and the bill).
    {.name = "drawerPicture1", .kind = Kind::Image, .left = 690, .top = 1080, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "drawerPicture2", .kind = Kind::Image, .left = 2070, .top = 1080, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "drawerPicture3", .kind = Kind::Image, .left = 3450, .top = 1080, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "drawerPicture4", .kind = Kind::Image, .left = 4830, .top = 1080, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "drawerButton1", .kind = Kind::Button, .caption = "１円", .left = 510, .top = 2010, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden},
    {.name = "drawerButton2", .kind = Kind::Button, .caption = "５円", .left = 1890, .top = 2010, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden},
    {.name = "drawerButton3", .kind = Kind::Button, .caption = "１０円", .left = 3270, .top = 2010, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden},
    {.name = "drawerButton4", .kind = Kind::Button, .caption = "５０円", .left = 4650, .top = 2010, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden},
    {.name = "drawerPicture5", .kind = Kind::Image, .left = 690, .top = 2520, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "drawerPicture6", .kind = Kind::Image, .left = 2070, .top = 2520, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "drawerPicture7", .kind = Kind::Image, .left = 3690, .top = 2520, .width = 1800, .height = 900, .flags = Clickable | Hidden},
    {.name = "drawerButton5", .kind = Kind::Button, .caption = "１００円", .left = 510, .top = 3450, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden},
    {.name = "drawerButton6", .kind = Kind::Button, .caption = "５００円", .left = 1890, .top = 3450, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden},
    {.name = "drawerButton7", .kind = Kind::Button, .caption = "１０００円", .left = 3690, .top = 3450, .width = 1800, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden},
    {.name = "trayHeading", .kind = Kind::Label, .caption = "おつり", .left = 450, .top = 3960, .width = 1800, .height = 420, .font = {PGothic, 18, Bold}, .fore = Black, .flags = Hidden},
    {.name = "trayFrame", .kind = Kind::Shape, .left = 420, .top = 4440, .width = 5640, .height = 3060, .fore = Blue, .back = White, .flags = Filled | Hidden, .borderWidth = 2},
    {.name = "trayPicture1", .kind = Kind::Image, .left = 690, .top = 4560, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "trayPicture2", .kind = Kind::Image, .left = 2070, .top = 4560, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "trayPicture3", .kind = Kind::Image, .left = 3450, .top = 4560, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "trayPicture4", .kind = Kind::Image, .left = 4830, .top = 4560, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "trayButton1", .kind = Kind::Button, .left = 510, .top = 5490, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden | NeverCovered},
    {.name = "trayButton2", .kind = Kind::Button, .left = 1890, .top = 5490, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden | NeverCovered},
    {.name = "trayButton3", .kind = Kind::Button, .left = 3270, .top = 5490, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden | NeverCovered},
    {.name = "trayButton4", .kind = Kind::Button, .left = 4650, .top = 5490, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden | NeverCovered},
    {.name = "trayPicture5", .kind = Kind::Image, .left = 690, .top = 6000, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "trayPicture6", .kind = Kind::Image, .left = 2070, .top = 6000, .width = 900, .height = 900, .flags = Clickable | Hidden},
    {.name = "trayPicture7", .kind = Kind::Image, .left = 3690, .top = 6000, .width = 1800, .height = 900, .flags = Clickable | Hidden},
    {.name = "trayButton5", .kind = Kind::Button, .left = 510, .top = 6930, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden | NeverCovered},
    {.name = "trayButton6", .kind = Kind::Button, .left = 1890, .top = 6930, .width = 1260, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden | NeverCovered},
    {.name = "trayButton7", .kind = Kind::Button, .left = 3690, .top = 6930, .width = 1800, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden | NeverCovered},
    // The 5000- and 10000-yen bills of the lessons' top levels, which show only in the tray's wide arrangement
    // (WideTray); the table has them where it puts them.
    {.name = "drawerPicture8", .kind = Kind::Image, .left = 1210, .top = 3040, .width = 1240, .height = 620, .flags = Clickable | Hidden},
    {.name = "drawerPicture9", .kind = Kind::Image, .left = 3970, .top = 3040, .width = 1240, .height = 620, .flags = Clickable | Hidden},
    {.name = "drawerButton8", .kind = Kind::Button, .caption = "５０００円", .left = 930, .top = 3680, .width = 1800, .height = 330, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden},
    {.name = "drawerButton9", .kind = Kind::Button, .caption = "１００００円", .left = 3690, .top = 3680, .width = 1800, .height = 330, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden},
    {.name = "trayPicture8", .kind = Kind::Image, .left = 1210, .top = 6490, .width = 1240, .height = 620, .flags = Clickable | Hidden},
    {.name = "trayPicture9", .kind = Kind::Image, .left = 3970, .top = 6490, .width = 1240, .height = 620, .flags = Clickable | Hidden},
    {.name = "trayButton8", .kind = Kind::Button, .left = 930, .top = 7130, .width = 1800, .height = 330, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden | NeverCovered},
    {.name = "trayButton9", .kind = Kind::Button, .left = 3690, .top = 7130, .width = 1800, .height = 330, .font = PieceFont, .back = Grey, .flags = Graphical | Hidden | NeverCovered},
    {.name = "doneButton", .kind = Kind::Button, .caption = "できた", .left = 600, .top = 7620, .width = 2415, .height = 615, .font = ButtonFont, .back = Cream, .flags = Graphical | Hidden},
    {.name = "answerButton", .kind = Kind::Button, .caption = "こたえ", .left = 3330, .top = 7620, .width = 2415, .height = 615, .font = ButtonFont, .back = Cream, .flags = Graphical | Hidden},
};
// clang-format on

// The money handed over, in the order of the money controls 1..6: its amount, the accessible name of its
// picture (as its button reads) and the picture drawn into the screen's design.
struct Money
{
    // Handed to Tendering as a 16-bit number by handOver(), so an amount here has to stay at or
    // below 32767.
    int yen;
    // UTF-8 bytes, turned into a QString with fromUtf8() when the picture gets its name.
    const char* name;
    const char* art;
};

// Entry i - 1 belongs to moneyPicture i and moneyButton i: index 4, 500 yen, serves moneyButton5
// with the caption "５００円". The captions stand in Controls, so changing the order here alone would
// make a button hand over another amount than it reads.
constexpr Money MoneyKinds[] = {
    {5, "５円", ":/money/5yen.svg"},         {10, "１０円", ":/money/10yen.svg"},
    {50, "５０円", ":/money/50yen.svg"},     {100, "１００円", ":/money/100yen.svg"},
    {500, "５００円", ":/money/500yen.svg"}, {1000, "１０００円", ":/money/1000yen.svg"},
};
// The constructor indexes this array up to MoneyCount - 1, so a row too few would be read past its
// end.
static_assert(std::size(MoneyKinds) == ChangeControls::MoneyCount);

// The pictures of the drawer's and the tray's money, in the order of ChangeCount::Pieces.
constexpr const char* PieceArt[] = {":/money/1yen.svg",    ":/money/5yen.svg",    ":/money/10yen.svg",
                                    ":/money/50yen.svg",   ":/money/100yen.svg",  ":/money/500yen.svg",
                                    ":/money/1000yen.svg", ":/money/5000yen.svg", ":/money/10000yen.svg"};
// The array takes its size from its entries, so a forgotten picture would otherwise go unnoticed
// here while the constructor reads PieceCount of them.
static_assert(std::size(PieceArt) == ChangeControls::PieceCount);
// Compares the amounts with Tendering::Money one by one while compiling. The same amounts in
// another order stop the build too, since index i has to mean the same piece in both lists.
static_assert([] {
    for (int i = 0; i < ChangeControls::MoneyCount; ++i)
        if (MoneyKinds[i].yen != Tendering::Money.at(i))
            return false;
    return true;
}());

// The tray's wide arrangement, for a count whose tray offers the 5000- or 10000-yen bill: the drawer and the
// tray each in three rows instead of two, smaller, in the design's four columns (1, 5, 10, 50 yen; 100, 500
// yen and the 1000-yen bill; the 5000- and 10000-yen bills), inside the same frame above できた and こたえ.
struct Rect
{
    // In the units of the Controls table, so a Rect and a table row can both be given to place()
    // by arrangeTray().
    int left, top, width, height;
};
// The four places of one kind of money: its picture with the button below it, once in the drawer
// and once in the tray.
struct WidePiece
{
    Rect drawerPicture, drawerButton, trayPicture, trayButton;
};
// A row needs 970: the picture's 620, a gap of 20 and the button's 330. The pitch leaves 10 before
// the next row, so a taller picture or button needs a larger pitch.
constexpr int WideRowPitch = 980;
// The third row begins at 1080 + 2 * 980 = 3040 and its buttons end at 4010, just above the tray's
// heading at 4020.
constexpr int WideDrawerTop = 1080;
// The third row of the tray ends at 4530 + 2 * 980 + 970 = 7460, inside the frame, whose lower
// edge is at 7560.
constexpr int WideTrayTop = 4530;
// Smaller than PieceFont's 14.25, because the wide arrangement's buttons are 330 high instead of
// 405.
constexpr qreal WideButtonPoints = 12;
// A piece's column (0..3) and row (0..2) of the wide arrangement; bills span two columns.
constexpr WidePiece widePiece(int column, int row, bool bill)
{
    // Coins are centred on 1140, 2520, 3900 and 5280. A bill is named by its left column, 0 or 2,
    // and centred between the two it spans: column / 2 gives 0 or 1, so its centre is 1830, midway
    // between 1140 and 2520, or 4590, midway between 3900 and 5280.
    const int centre = bill ? 1830 + column / 2 * 2760 : 1140 + column * 1380;
    // A coin's picture is a square of 620; a bill's is twice as wide at the same height, so every
    // row keeps the same pitch.
    const int picture = bill ? 1240 : 620;
    // A coin's button fills 1260 of the 1380 between two columns, leaving 120 to its neighbour.
    const int button = bill ? 1800 : 1260;
    const int drawer = WideDrawerTop + row * WideRowPitch;
    const int tray = WideTrayTop + row * WideRowPitch;
    // The order is that of WidePiece's members. For the 1-yen coin, widePiece(0, 0, false), the
    // drawer picture lands at left 1140 - 310 = 830, top 1080, and its button at left 510, top
    // 1720; in the tray the same lefts go with the tops 4530 and 5170.
    return {{centre - picture / 2, drawer, picture, 620},
            {centre - button / 2, drawer + 640, button, 330},
            {centre - picture / 2, tray, picture, 620},
            {centre - button / 2, tray + 640, button, 330}};
}
// In the order of ChangeCount::Pieces.
constexpr WidePiece WideTray[] = {
    widePiece(0, 0, false), widePiece(1, 0, false), widePiece(2, 0, false),
    widePiece(3, 0, false), widePiece(0, 1, false), widePiece(1, 1, false),
    widePiece(2, 1, true),  widePiece(0, 2, true),  widePiece(2, 2, true),
};
// arrangeTray() takes the entry at the piece's own index. The last two entries come out at the
// places Controls gives pieces 8 and 9: widePiece(0, 2, true) puts its drawer picture at 1210,
// 3040, as drawerPicture8 has it. A change to the pitch or the tops therefore has to be made in
// the table as well for the two to agree.
static_assert(std::size(WideTray) == ChangeControls::PieceCount);
// Fits between the drawer's last buttons, which end at 4010, and the frame, which begins at 4470:
// the heading takes 4020 to 4440.
constexpr Rect WideTrayHeading = {450, 4020, 1800, 420};
// Reaches from 4470 to 7560, around the tray's rows from 4530 to 7460 and above the buttons できた
// and こたえ at 7620.
constexpr Rect WideTrayFrame = {420, 4470, 5640, 3090};

// The coins of the change layout that have picture files in the shop folder, and the same pictures built
// into the program, shown when a file is missing or cannot be read. The bill and the 5- and 1-yen coins show
// the drawer's pictures (PieceArt).
struct Coin
{
    // Matched against the amount of a laid-out place in showPlace().
    int yen;
    // A plain file name, looked up in the shop's StartDir each time a coin is laid out, so a
    // picture changed there shows at the next layout.
    const char* file;
    const char* art;
};

// The list need not hold every kind of money: showPlace() goes on to PieceArt for an amount it
// does not find here, such as 5 or 1000 yen.
constexpr Coin Coins[] = {
    {500, "500e.gif", ":/coins/500e.gif"},
    {100, "100e.gif", ":/coins/100e.gif"},
    {50, "50e.gif", ":/coins/50e.gif"},
    {10, "10e.gif", ":/coins/10e.gif"},
};

} // namespace

// Builds the controls, then names, stacks and connects them. The amounts of the sale are left to
// load(), so the displays hold the table's "0" until then.
ChangeScreen::ChangeScreen(ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs,
                           const Agent::Factory& characters)
    : Form(QStringLiteral("change"), QStringLiteral("おつりのけいさん"), 11880, 8595, Frame::Fixed),
      m_shop(shop), m_navigator(navigator), m_dialogs(dialogs), m_agent(characters(QStringLiteral("change"))),
      m_recorder(shop.StartDir)
{
    // Controls are fetched by their names in the table: row() finds one, rows<N>() the numbered
    // ones from 1 to N. A name changed in the table has to be changed here and in arrangeTray()
    // too.
    const Widgets built = build(Controls);
    ChangeControls& c = m_controls;
    // The widget type asked for has to fit the row's Kind: QLineEdit for a TextBox, QPushButton
    // for a Button, PictureBox for an Image, QLabel for a Label and ShapeBox for a Shape.
    c.totalDisplay = built.at<QLineEdit>(row(Controls, "totalDisplay"));
    c.tenderedDisplay = built.at<QLineEdit>(row(Controls, "tenderedDisplay"));
    c.changeDisplay = built.at<QLineEdit>(row(Controls, "changeDisplay"));
    c.calculateButton = built.at<QPushButton>(row(Controls, "calculateButton"));
    c.clearButton = built.at<QPushButton>(row(Controls, "clearButton"));
    c.receiptButton = built.at<QPushButton>(row(Controls, "receiptButton"));
    c.moneyButtons = built.at<QPushButton>(rows<ChangeControls::MoneyCount>(Controls, "moneyButton"));
    c.moneyPictures = built.at<PictureBox>(rows<ChangeControls::MoneyCount>(Controls, "moneyPicture"));
    c.coinSlots = built.at<PictureBox>(rows<ChangeControls::CoinSlotCount>(Controls, "coinSlot"));
    c.coinCounts = built.at<QLabel>(rows<ChangeControls::CoinSlotCount>(Controls, "coinCount"));
    c.notice = built.at<QLabel>(row(Controls, "notice"));
    c.drawerPictures = built.at<PictureBox>(rows<ChangeControls::PieceCount>(Controls, "drawerPicture"));
    c.drawerButtons = built.at<QPushButton>(rows<ChangeControls::PieceCount>(Controls, "drawerButton"));
    c.trayHeading = built.at<QLabel>(row(Controls, "trayHeading"));
    c.trayFrame = built.at<ShapeBox>(row(Controls, "trayFrame"));
    c.trayPictures = built.at<PictureBox>(rows<ChangeControls::PieceCount>(Controls, "trayPicture"));
    c.trayButtons = built.at<QPushButton>(rows<ChangeControls::PieceCount>(Controls, "trayButton"));
    c.doneButton = built.at<QPushButton>(row(Controls, "doneButton"));
    c.answerButton = built.at<QPushButton>(row(Controls, "answerButton"));
    // Collects the controls that standBeside() is told about, hidden ones included, since practice
    // brings them into view later. A control added to the table does not get in by itself; of the
    // present rows only moneyFrame is left out.
    c.inSight = {built.at<QWidget>(row(Controls, "titleLabel")),
                 built.at<QWidget>(row(Controls, "totalHeading")),
                 built.at<QWidget>(row(Controls, "totalDisplay")),
                 built.at<QWidget>(row(Controls, "totalYen")),
                 built.at<QWidget>(row(Controls, "tenderedHeading")),
                 built.at<QWidget>(row(Controls, "tenderedDisplay")),
                 built.at<QWidget>(row(Controls, "tenderedYen")),
                 built.at<QWidget>(row(Controls, "calculateButton")),
                 built.at<QWidget>(row(Controls, "clearButton")),
                 built.at<QWidget>(row(Controls, "receiptButton")),
                 built.at<QWidget>(row(Controls, "changeHeading")),
                 built.at<QWidget>(row(Controls, "changeDisplay")),
                 built.at<QWidget>(row(Controls, "changeYen"))};
    // moneyPicture(i) and moneyButton(i) count from 1, as the names in the table do, while the
    // drawer's and the tray's arrays below count from 0.
    for (int i = 1; i <= ChangeControls::MoneyCount; ++i)
        c.inSight << c.moneyPicture(i) << c.moneyButton(i);
    for (PictureBox* slot : c.coinSlots)
        c.inSight << slot;
    for (QLabel* count : c.coinCounts)
        c.inSight << count;
    c.inSight << c.notice << c.trayHeading << c.trayFrame << c.doneButton << c.answerButton;
    for (int i = 0; i < ChangeControls::PieceCount; ++i)
        c.inSight << c.drawerPictures[i] << c.drawerButtons[i] << c.trayPictures[i] << c.trayButtons[i];
    // Called once the list is filled to its end, as the character is to stand beside all of these
    // controls and not just the first ones.
    m_agent->standBeside(this, c.inSight);
    // The money first, then what practice shows in its place; hidden controls are passed by.
    setFocusOrder(
        {c.moneyButton(1),   c.moneyButton(2),   c.moneyButton(3),   c.moneyButton(4),   c.moneyButton(5),
         c.moneyButton(6),   c.drawerButtons[0], c.drawerButtons[1], c.drawerButtons[2], c.drawerButtons[3],
         c.drawerButtons[4], c.drawerButtons[5], c.drawerButtons[6], c.drawerButtons[7], c.drawerButtons[8],
         c.trayButtons[0],   c.trayButtons[1],   c.trayButtons[2],   c.trayButtons[3],   c.trayButtons[4],
         c.trayButtons[5],   c.trayButtons[6],   c.trayButtons[7],   c.trayButtons[8],   c.doneButton,
         c.answerButton,     c.calculateButton,  c.clearButton,      c.receiptButton});
    // A QLabel keeps its text on one line unless told to wrap, and the notice is laid out for two.
    c.notice->setWordWrap(true);
    for (PictureBox* slot : c.coinSlots) // the grid above the money it overlaps; its slots let clicks through
        slot->raise();
    // raise() puts a widget on top of its siblings, so the counts come after the slots. Raised
    // first, a count would lie under the picture whose lower right corner it overlaps: coinCount1
    // starts at 1725, 2985, while coinSlot1 reaches to 2415, 3255.
    for (QLabel* count : c.coinCounts) {
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        count->raise();
    }
    // The headings are labels of their own, so without these names a screen reader would find
    // three boxes that hold a bare number.
    c.totalDisplay->setAccessibleName(QStringLiteral("だいきん"));
    c.tenderedDisplay->setAccessibleName(QStringLiteral("あずかりきん"));
    c.changeDisplay->setAccessibleName(QStringLiteral("おつり"));
    for (QLineEdit* amount : {c.totalDisplay, c.tenderedDisplay, c.changeDisplay})
        TextFit::keep(amount);

    for (int i = 1; i <= ChangeControls::MoneyCount; ++i) {
        // The controls count from 1 and the array from 0.
        const Money& money = MoneyKinds[i - 1];
        PictureBox* picture = c.moneyPicture(i);
        picture->setAccessibleName(QString::fromUtf8(money.name));
        // When the resource cannot be loaded the picture stays empty but is still connected below,
        // so a click on it hands over the money all the same.
        if (const std::optional<Picture> art = Picture::fromResource(QString::fromUtf8(money.art)))
            picture->setPicture(*art);
        // The connected functions hold a copy of the amount, because they run long after this turn
        // of the loop has ended.
        const int yen = money.yen;
        connect(picture, &PictureBox::clicked, this, [this, yen] { handOver(yen); });
        connect(c.moneyButton(i), &QAbstractButton::clicked, this, [this, yen] { handOver(yen); });
    }
    for (int i = 0; i < ChangeControls::PieceCount; ++i) {
        const int yen = ChangeCount::Pieces.at(i);
        const QString name = texts::changeScreen::pieceName(yen);
        // Loaded once for both the drawer and the tray. A resource that cannot be loaded gives
        // both an empty picture.
        const std::optional<Picture> art = Picture::fromResource(QString::fromUtf8(PieceArt[i]));
        for (PictureBox* picture : {c.drawerPictures.at(i), c.trayPictures.at(i)})
            picture->setPicture(art.value_or(Picture()));
        // The name in the drawer never changes, so it is set once. A tray picture's name tells how
        // many pieces lie there, so showView() sets it anew each time.
        c.drawerPictures.at(i)->setAccessibleName(name);
        // In the drawer and in the tray alike, picture and button do the same thing: the drawer's
        // add one piece of this amount to the tray, the tray's take one back.
        connect(c.drawerPictures.at(i), &PictureBox::clicked, this, [this, yen] { putInTray(yen); });
        connect(c.drawerButtons.at(i), &QAbstractButton::clicked, this, [this, yen] { putInTray(yen); });
        connect(c.trayPictures.at(i), &PictureBox::clicked, this, [this, yen] { takeFromTray(yen); });
        connect(c.trayButtons.at(i), &QAbstractButton::clicked, this, [this, yen] { takeFromTray(yen); });
    }
    connect(c.doneButton, &QAbstractButton::clicked, this, &ChangeScreen::checkTray);
    connect(c.answerButton, &QAbstractButton::clicked, this, &ChangeScreen::showAnswer);
    connect(c.calculateButton, &QAbstractButton::clicked, this, &ChangeScreen::calculate);
    connect(c.clearButton, &QAbstractButton::clicked, this, &ChangeScreen::clear);
    connect(c.receiptButton, &QAbstractButton::clicked, this, &ChangeScreen::receipt);
    // closeRequested stays unconnected: the window manager's close is ignored, "レシート" is the way out.
}

ChangeScreen::~ChangeScreen() = default;

// Brings the window up for the sale as it stands. The total is announced before customerPays(), so
// a customer's words about the money follow the price they answer.
void ChangeScreen::load()
{
    const ShopState& m = m_shop;
    CentreOnScreen(*this);
    setText(m_controls.totalDisplay, m.SaleTotal.spaced());
    // Remembered so that showCurrentTotal() can tell a changed sale from a mere return to this
    // window.
    m_shownTotal = m.SaleTotal;

    m_agent->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    // There may be no character. The window then works in silence, since announce() returns at
    // once while m_character is empty.
    m_character = m_agent->Item(Agent::ShopCharacterId);
    if (m_character) {
        // The character's top-left corner goes 10500 twips right of and 500 twips below the window's.
        const QPoint place = besideTwips(10500, 500);
        m_character->MoveTo(place.x(), place.y());
        m_character->setTTSModeID(Agent::JapaneseSpeechMode);
    }
    announce(texts::changeScreen::totalIs(m.SaleTotal));
    customerPays();
}

// The visit that this window has to serve, or null: when no customer comes, when there is no
// visit, or when it is at a stage other than these two. The shop keeps the ownership, so callers
// ask again on each event and do not store the pointer.
CustomerLesson::State* ChangeScreen::customer() const
{
    CustomerLesson::State* const visit = m_shop.CustomerComes ? m_shop.Customer.get() : nullptr;
    // Served still counts as here. After the change is given, the money controls stay without
    // effect and できた and こたえ still go to the lesson until the receipt ends the visit.
    const bool here = visit && (visit->stage == CustomerLesson::Stage::Paying ||
                                visit->stage == CustomerLesson::Stage::Served);
    return here ? visit : nullptr;
}

// Lets the lesson's customer put the money on the counter. Called after load(), clear() and
// showCurrentTotal() have shown the total or taken the old payment away; it does nothing without a
// customer, or when HandOver() has no words to give.
void ChangeScreen::customerPays()
{
    CustomerLesson::State* const visit = customer();
    if (!visit)
        return;
    // Called before anything is shown, because the display below reads the Tendered that belongs
    // to this payment.
    const std::optional<QString> words = CustomerLesson::HandOver(*visit, m_shop);
    if (!words)
        return;
    // An attempt begun on an earlier payment must not be continued with this one.
    m_recorder.forget();
    backToHandingOver();
    // Set separately, as backToHandingOver() resets the change and the notice but leaves the money
    // handed over alone.
    setText(m_controls.tenderedDisplay, m_shop.Tendered.spaced());
    announce(*words);
}

// The common end of できた and こたえ while a customer is here: records the result, shows it, says it,
// and keeps the level it led to.
void ChangeScreen::showChecked(const CustomerLesson::Checked& checked)
{
    // Counts as right only when the customer was served without the answer being shown. A served
    // customer whose change was shown is recorded as not right, followed by the mark that the
    // answer was given.
    m_recorder.checked(checked.served && !checked.answerShown);
    if (checked.answerShown)
        m_recorder.answerShown();
    // With a layout at hand the grid is filled from it.
    if (checked.laidOut) {
        setText(m_controls.changeDisplay, checked.laidOut->changeText);
        showView(*checked.laidOut);
    } else {
        // Without a layout, the amount appears only once the customer is served; until then
        // Unknown stands in its place, so the display does not give the answer away.
        setText(m_controls.changeDisplay,
                checked.served ? m_shop.Count.change.spaced() : texts::changeScreen::Unknown);
        showView();
    }
    // Once served, the notice tells the next step while the character says the result; otherwise
    // both give the same words.
    setNotice(checked.served ? texts::lessons::ThenReceipt : checked.speech);
    announce(checked.speech);
    // Comes last, so the result is already shown and announced when a new level is announced or a
    // failed save opens a dialog.
    keepLevel(checked.tried);
}

// Keeps the customer lesson's level in the running shop and in its file. A level reached is
// announced; one gone down is kept without a word.
void ChangeScreen::keepLevel(const Lessons::Tried& tried)
{
    // A reference into the shop's state, so the assignment below changes the level that the next
    // attempt is recorded at.
    int& kept = m_shop.LessonLevels.at(std::size_t(PracticeSettings::Lesson::Customer));
    // An unchanged level needs no write to the disk.
    if (tried.level == kept)
        return;
    // Set before saving: when the save is refused, the new level still holds for this run and the
    // dialog only tells that it was not stored.
    kept = tried.level;
    if (tried.move == Lessons::Move::Up)
        announce(texts::lessons::levelUp(tried.level));
    // The level of whoever plays: the chosen child's own, or the shop's for the guest.
    if (const Outcome<void> saved = LessonLevels::save(m_shop.StartDir, m_shop.LevelsOf,
                                                       PracticeSettings::Lesson::Customer, tried.level);
        !saved)
        screens::refuse(m_dialogs, this, saved.refusal());
}

// The counterpart of keepLevel() for the counting practice.
void ChangeScreen::keepPracticeLevel(const Counting::Practised& practised)
{
    // The model put a level moved into the menu already; a level reached is said, one down only shown.
    const Lessons::Tried& tried = practised.tried;
    // Nothing moved, so there is nothing to announce or to save.
    if (tried.move == Lessons::Move::Stay)
        return;
    if (tried.move == Lessons::Move::Up)
        announce(texts::lessons::levelUp(tried.level));
    // Saved for the child named in the result and not for m_shop.LevelsOf, so the level goes to
    // whoever did the practice even if another child has been chosen since.
    if (const Outcome<void> saved = LessonLevels::save(m_shop.StartDir, practised.child,
                                                       PracticeSettings::Lesson::CountChange, tried.level);
        !saved)
        screens::refuse(m_dialogs, this, saved.refusal());
}

// One press on a money picture or its button, with the amount taken from MoneyKinds.
void ChangeScreen::handOver(int yen)
{
    // The customer's money is on the counter already.
    if (customer())
        return;
    // The cast loses nothing: the largest amount in MoneyKinds is 1000, far below the 32767 that a
    // qint16 holds.
    const Outcome<Amount> tendered = Tendering::AddTendered(m_shop, static_cast<qint16>(yen));
    if (!tendered) {
        // A refused piece leaves the display and the notice as they were.
        screens::refuse(m_dialogs, this, tendered.refusal());
        return;
    }
    setText(m_controls.tenderedDisplay, tendered->spaced());
    // A notice that money is missing was about the sum before this piece. It is taken away here
    // and comes back at the next けいさん if there is still too little.
    setNotice(QString());
    // The running amount handed over, not the piece just added.
    announce(texts::withYen(*tendered));
}

// Ends in one of three ways: a refusal, the change shown at once, or the start of counting, when
// the child has to lay the change out.
void ChangeScreen::calculate()
{
    // Read before Calculate(), which may move the stage on; afterwards a first press could not be
    // told from a repeated one.
    const bool wasCounting = m_shop.Count.stage == ChangeCount::Stage::Counting;
    const Outcome<Counting::Calculation> out = Counting::Calculate(m_shop);
    if (!out) {
        refuse(out.refusal());
        return;
    }
    if (!out->counting) {
        showChange(*out);
        // The first levels: the child watched the till work the customer's change out.
        if (CustomerLesson::State* const visit = customer()) {
            // Gives a result only when watching counts for the lesson; otherwise the change is
            // shown and no level is touched.
            if (const std::optional<Lessons::Tried> tried = CustomerLesson::Watched(*visit)) {
                // Has to follow showChange(), which empties the notice.
                setNotice(texts::lessons::ThenReceipt);
                keepLevel(*tried);
            }
        }
        return;
    }
    // The attempt is timed from the first けいさん; one again while counting goes on with the same attempt.
    if (!wasCounting) {
        // A customer's change is an attempt of the customer lesson, at its level, for whoever plays.
        if (customer())
            m_recorder.started(Records::CustomerLesson, m_shop.LevelsOf,
                               m_shop.LessonLevels.at(std::size_t(PracticeSettings::Lesson::Customer)),
                               m_shop.Count.total.value(), m_shop.Count.tendered.value(),
                               m_shop.Count.change.value());
        // Else the counting practice's, at the level its task was made at, for whoever played then.
        else if (m_shop.Practice)
            m_recorder.started(Records::CountLesson, m_shop.Practice->of, m_shop.Count.practiceLevel,
                               m_shop.Count.total.value(), m_shop.Count.tendered.value(),
                               m_shop.Count.change.value());
    }
    // While counting, the words stay in the notice as well as being spoken, unlike in
    // showChange(), because the child still has something to do. showView() then exchanges the
    // money controls for the drawer and the tray.
    setText(m_controls.changeDisplay, out->changeText);
    setNotice(out->speech);
    announce(out->speech);
    showView(*out);
}

// Shows change that needs no more counting: from けいさん, from こたえ, or after the miss that brings the
// answer. The layout is passed on because Count tells showView() which view to show, but not which
// coin goes in which place.
void ChangeScreen::showChange(const Counting::Calculation& shown)
{
    setText(m_controls.changeDisplay, shown.changeText);
    setNotice(QString());
    announce(shown.speech);
    showView(shown);
}

void ChangeScreen::putInTray(int yen)
{
    // Gives the tray's new sum, or a refusal that leaves the view and the record of the attempt
    // untouched.
    const Outcome<Amount> sum = Counting::Put(m_shop, yen);
    if (!sum) {
        refuse(sum.refusal());
        return;
    }
    // Recorded only after the model has taken the piece, so the record holds what really went into
    // the tray.
    m_recorder.laid(yen);
    showView();
    setNotice(QString());
    // Speaks the sum in the tray so far: a 100-yen coin put beside another is announced as 200
    // yen.
    announce(texts::withYen(*sum));
}

void ChangeScreen::takeFromTray(int yen)
{
    // Copied before TakeBack() changes the tray. An unchanged sum afterwards means that no piece
    // was taken, and then nothing is recorded.
    const Amount before = m_shop.Count.traySum;
    const Amount sum = Counting::TakeBack(m_shop, yen);
    if (sum != before)
        m_recorder.tookBack(yen);
    showView();
    setNotice(QString());
    announce(texts::withYen(sum));
}

// できた: has the tray judged, by the customer lesson when a customer is here and by the counting
// practice otherwise.
void ChangeScreen::checkTray()
{
    if (CustomerLesson::State* const visit = customer()) {
        if (const std::optional<CustomerLesson::Checked> checked = CustomerLesson::CheckTray(*visit, m_shop))
            showChecked(*checked);
        return;
    }
    // No result means there was nothing to check; the press is then not recorded as an attempt.
    const std::optional<Counting::Check> check = Counting::CheckTray(m_shop);
    if (!check)
        return;
    // Recorded before answerShown(), so the miss comes ahead of the answer it led to.
    m_recorder.checked(check->result == Counting::Check::Result::Exact);
    if (check->answer) {
        // The second miss: the answer shown as こたえ shows it.
        m_recorder.answerShown();
        showChange(*check->answer);
    } else {
        // Without an answer the display shows what the check gives for it, and the child reads and
        // hears the same words.
        setText(m_controls.changeDisplay, check->changeText);
        setNotice(check->speech);
        announce(check->speech);
        showView(); // once counted right, the tray stays in view as the child laid it
    }
    // Done after the result is shown, so the announcement of a new level follows the words about
    // the tray.
    if (check->practised)
        keepPracticeLevel(*check->practised);
}

// こたえ: gives up the count and shows the change. In the counting practice this is recorded as an
// answer shown, with no check before it.
void ChangeScreen::showAnswer()
{
    if (CustomerLesson::State* const visit = customer()) {
        if (const std::optional<CustomerLesson::Checked> checked = CustomerLesson::ShowAnswer(*visit, m_shop))
            showChecked(*checked);
        return;
    }
    // Empty when there is no answer to give; the press then changes nothing.
    if (const std::optional<Counting::Calculation> answer = Counting::ShowAnswer(m_shop)) {
        m_recorder.answerShown();
        showChange(*answer);
        if (answer->practised)
            keepPracticeLevel(*answer->practised);
    }
}

// Sets what is in sight from the stage of Count alone. Handing over shows the money; counting
// shows drawer, tray, できた and こたえ; a tray counted right shows just the tray; a finished layout
// shows the coin grid. Call it after each change to Count. laidOut is needed only to fill the
// grid: without it, a grid already in sight keeps its coins.
void ChangeScreen::showView(const std::optional<Counting::Calculation>& laidOut)
{
    using View = Counting::View;
    const ChangeControls& c = m_controls;
    const ChangeCount& count = m_shop.Count;
    const View view = Counting::ViewOf(count);
    const bool drawer = view == View::Counting;
    const bool tray = drawer || view == View::CountedRight;
    const bool grid = view == View::LaidOut;
    const bool money = view == View::HandingOver;

    // One kind above 1000 yen is enough for the wide arrangement: kinds up to 1000 keep the two
    // rows, while 5000 among them asks for three. The tray is moved only when it is about to be
    // seen, and before its parts are made visible.
    if (tray)
        arrangeTray(std::any_of(count.kinds.begin(), count.kinds.end(), [](int yen) { return yen > 1000; }));
    c.doneButton->setVisible(drawer);
    c.answerButton->setVisible(drawer);
    // The drawer offers the money of the level the child counts at.
    for (int i = 0; i < ChangeControls::PieceCount; ++i) {
        // A kind is shown only while counting goes on and the level has it; the rest of the drawer
        // stays hidden.
        const bool offered = drawer && Counting::Offered(count, ChangeCount::Pieces.at(i));
        c.drawerPictures.at(i)->setVisible(offered);
        c.drawerButtons.at(i)->setVisible(offered);
    }
    c.trayHeading->setVisible(tray);
    c.trayFrame->setVisible(tray);
    for (QPushButton* button : c.moneyButtons)
        button->setVisible(money);
    for (PictureBox* picture : c.moneyPictures)
        picture->setVisible(money);
    // Only the slots are switched here. Their counts follow in showPlace(), which hides a count
    // when its place is emptied.
    for (PictureBox* slot : c.coinSlots)
        slot->setVisible(grid);
    // The grid is laid out anew only with a layout at hand; away from it, it stands empty.
    if (laidOut || !grid) {
        // Runs over all places so that coins of an earlier layout go: with three places, slots 0
        // to 2 are filled and the others emptied. The layout is read only when grid is true, and
        // inside this block that means laidOut is there.
        for (int i = 0; i < ChangeControls::CoinSlotCount; ++i)
            showPlace(i, grid && i < laidOut->places.size() ? laidOut->places.at(i) : Tendering::Place{});
    }

    // Pieces go back only while the child counts; a tray counted right stays as it is.
    for (int i = 0; i < ChangeControls::PieceCount; ++i) {
        // How many pieces of this kind lie in the tray, at the same index as in
        // ChangeCount::Pieces.
        const int pieces = count.tray.at(i);
        const int yen = ChangeCount::Pieces.at(i);
        PictureBox* picture = c.trayPictures.at(i);
        QPushButton* button = c.trayButtons.at(i);
        // A kind with no piece in the tray leaves its place empty instead of showing a count of
        // zero.
        picture->setVisible(tray && pieces > 0);
        button->setVisible(tray && pieces > 0);
        picture->setClickable(drawer);
        button->setEnabled(drawer);
        setText(button, texts::changeScreen::piecesInTray(pieces));
        // Picture and button get the same name with both amount and number, since the button's own
        // text tells only how many.
        picture->setAccessibleName(texts::changeScreen::trayGroup(yen, pieces));
        button->setAccessibleName(texts::changeScreen::trayGroup(yen, pieces));
    }
}

// Moves the drawer and the tray between the two rows of the Controls table and the three rows of
// WideTray. Visibility is left to showView().
void ChangeScreen::arrangeTray(bool wide)
{
    // showView() asks each time the tray is in view, so after every piece laid; the controls are
    // moved only when the arrangement really changes. m_wideTray therefore has to tell where they
    // stand now.
    if (wide == m_wideTray)
        return;
    m_wideTray = wide;
    const ChangeControls& c = m_controls;
    // Pictures, heading and frame pass no font size in the wide arrangement; the buttons pass
    // WideButtonPoints.
    const auto put = [this](QWidget* control, const Rect& r, qreal points = 0) {
        place(control, r.left, r.top, r.width, r.height, points);
    };
    // Takes place and font size back from the table, so the two-row arrangement is written down
    // only there. drawerButton1 returns to 510, 2010, 1260 by 405 at 14.25 points, after 510,
    // 1720, 1260 by 330 at 12 in the wide one.
    const auto designed = [&put](QWidget* control, std::size_t at) {
        const Control& r = Controls[at];
        put(control, Rect{r.left, r.top, r.width, r.height}, r.font.points);
    };
    // The rows are looked up while compiling, so moving the controls costs no search by name.
    constexpr auto drawerPictures = rows<ChangeControls::PieceCount>(Controls, "drawerPicture");
    constexpr auto drawerButtons = rows<ChangeControls::PieceCount>(Controls, "drawerButton");
    constexpr auto trayPictures = rows<ChangeControls::PieceCount>(Controls, "trayPicture");
    constexpr auto trayButtons = rows<ChangeControls::PieceCount>(Controls, "trayButton");
    for (std::size_t i = 0; i < std::size_t(ChangeControls::PieceCount); ++i) {
        if (wide) {
            put(c.drawerPictures.at(i), WideTray[i].drawerPicture);
            put(c.drawerButtons.at(i), WideTray[i].drawerButton, WideButtonPoints);
            put(c.trayPictures.at(i), WideTray[i].trayPicture);
            put(c.trayButtons.at(i), WideTray[i].trayButton, WideButtonPoints);
        } else {
            designed(c.drawerPictures.at(i), drawerPictures.at(i));
            designed(c.drawerButtons.at(i), drawerButtons.at(i));
            designed(c.trayPictures.at(i), trayPictures.at(i));
            designed(c.trayButtons.at(i), trayButtons.at(i));
        }
    }
    // Heading and frame move along with the pieces, because the drawer's third row takes the space
    // where the heading stood.
    if (wide) {
        put(c.trayHeading, WideTrayHeading);
        put(c.trayFrame, WideTrayFrame);
    } else {
        designed(c.trayHeading, row(Controls, "trayHeading"));
        designed(c.trayFrame, row(Controls, "trayFrame"));
    }
}

// Takes the payment back and starts again at the same total. With a customer here, customerPays()
// comes last, so that the customer's money is put down on a cleared counter.
void ChangeScreen::clear()
{
    m_recorder.forget();
    // Set here because backToHandingOver() does not touch this display.
    setText(m_controls.tenderedDisplay, QStringLiteral("0"));
    // Has to come before backToHandingOver(), whose showView() reads the stage from Count.
    ShopModel::ClearPayment(m_shop);
    backToHandingOver();
    customerPays();
}

// With the change forgotten: the grid hidden and emptied, the money controls back and the change at "0".
void ChangeScreen::backToHandingOver()
{
    // Shows whatever stage Count has, so callers clear or renew the payment in the model first.
    showView();
    setText(m_controls.changeDisplay, QStringLiteral("0"));
    setNotice(QString());
}

// For a return to this window while it is still loaded. With the total unchanged, the change and a
// tray half counted stay as they are; with another total, say 450 yen after 300, the change worked
// out for the old one is dropped.
void ChangeScreen::showCurrentTotal()
{
    const Amount total = m_shop.SaleTotal;
    // Compared before m_shownTotal is renewed below; the other way round, a change would never be
    // noticed.
    if (total != m_shownTotal) {
        Counting::Forget(m_shop);
        m_recorder.forget();
        backToHandingOver();
    }
    setText(m_controls.totalDisplay, total.spaced());
    m_shownTotal = total;
    // Announced even when the total is the same, as the child comes back to the window.
    announce(texts::changeScreen::totalIs(total));
    customerPays();
}

// Finishes the sale and hands over to the register and the receipt.
void ChangeScreen::receipt()
{
    const Outcome<ShopModel::FinishedSale> done = ShopModel::FinishSale(m_shop);
    // The window stays open with its payment, so the child can add money or finish counting and
    // press again.
    if (!done) {
        refuse(done.refusal());
        return;
    }

    // The variable has the same name as the namespace. screens::Name still finds the namespace,
    // because a name before :: is looked up among namespaces and types only.
    screens::Navigator& screens = m_navigator;
    // Filled from the finished sale and before the receipt is shown, so the receipt never appears
    // with the amounts of an earlier one.
    screens.receiptScreen().setPayment(texts::withYen(done->tendered), texts::withYen(done->change));
    screens.show(screens::Name::Register);
    screens.show(screens::Name::Receipt);
    // The register is emptied for the next sale only now, after FinishSale() has succeeded; a
    // refusal above leaves its sale alone.
    screens.registerScreen().clearSale();
    screens.registerScreen().customerLeaves();
    // Unloads this very window, so it stands last and nothing after it uses a member.
    screens.unload(screens::Name::Change);
}

// Too little money and change not yet counted are part of playing, so they are shown in the notice
// and spoken. Any other refusal opens a dialog.
void ChangeScreen::refuse(const Refusal& refusal)
{
    if (refusal.kind != Refusal::Kind::NotEnoughTendered && refusal.kind != Refusal::Kind::ChangeNotCounted) {
        screens::refuse(m_dialogs, this, refusal);
        return;
    }
    setNotice(refusal.message);
    announce(refusal.message);
}

// An empty text clears the notice.
void ChangeScreen::setNotice(const QString& text)
{
    setText(m_controls.notice, text);
}

// Without a character the words are dropped, so whatever has to be known without sound also needs
// a display or the notice.
void ChangeScreen::announce(const QString& words)
{
    if (!m_character)
        return;
    m_character->Show();
    m_character->Speak(words);
    m_character->Hide();
}

// Fills slot i of the grid, or empties it when the place holds no pieces, as a default Place does.
void ChangeScreen::showPlace(int i, const Tendering::Place& place)
{
    PictureBox* slot = m_controls.coinSlots.at(i);
    QLabel* count = m_controls.coinCounts.at(i);
    // A single piece needs no number; the label appears from two pieces on.
    count->setVisible(place.count > 1);
    setText(count, place.count > 1 ? texts::changeScreen::piecesInTray(place.count) : QString());
    // Clears the accessible name along with the picture, so a screen reader does not find a coin
    // of the earlier layout.
    if (place.count <= 0) {
        slot->setPicture(Picture());
        slot->setAccessibleName(QString());
        return;
    }
    // Looks the amount up in Coins. The bills and the 5- and 1-yen coins are not listed there, so
    // the first two attempts below pass them by.
    const auto coin = std::find_if(std::begin(Coins), std::end(Coins),
                                   [&place](const Coin& c) { return c.yen == place.yen; });
    // Tried in turn until one works: the file in the shop folder, the coin's built-in picture, the
    // drawer's picture. For 100 yen that is 100e.gif, then :/coins/100e.gif, then
    // :/money/100yen.svg; 1000 yen goes straight to the last.
    std::optional<Picture> picture;
    // A coin file that is missing or cannot be read shows the coin's built-in picture instead.
    if (coin != std::end(Coins))
        picture = LoadPicture(m_shop.StartDir.absoluteFilePath(QString::fromUtf8(coin->file)));
    if (!picture && coin != std::end(Coins))
        picture = Picture::fromResource(QString::fromUtf8(coin->art));
    // The index is checked against the array first, so an amount without an entry in PieceArt is
    // left without a picture instead of reading past the end.
    if (!picture && ChangeControls::pieceIndex(place.yen) < std::size(PieceArt))
        picture = Picture::fromResource(QString::fromUtf8(PieceArt[ChangeControls::pieceIndex(place.yen)]));
    // If no picture could be loaded the slot stays blank but is still named below, so the coin can
    // be read out.
    slot->setPicture(picture.value_or(Picture()));
    slot->setAccessibleName(texts::changeScreen::laidOut(place.yen, place.count));
}
