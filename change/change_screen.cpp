#include "change_screen.h"

#include "character.h"
#include "dialogs.h"
#include "module1.h"
#include "screens.h"
#include "tendering.h"
#include "text_fit.h"
#include "twips.h"

#include <QAbstractButton>

#include <algorithm>

using namespace form;

namespace {

constexpr int Black = 0x000000;
constexpr int Grey = 0xE0E0E0;
constexpr int Cream = 0xFFFFC0;
constexpr int Pink = 0xFFC0C0;
constexpr Font ButtonFont = {PGothic, 20.25, Bold};

// In the order of the design. The coin grid lies above the money pictures it overlaps (the constructor
// stacks it there); its slots let clicks through (no Clickable flag), so an empty slot never takes a press
// meant for the money picture beneath it.
// clang-format off
constexpr Control Controls[] = {
    {.name = "Label3", .kind = Kind::Label, .caption = "おつりのけいさん", .left = 240, .top = 240, .width = 4215, .height = 495, .font = {PGothic, 26.25, Bold | Italic}, .fore = 0xFF00FF},
    {.name = "Label9", .kind = Kind::Label, .caption = "だいきん", .left = 6360, .top = 1440, .width = 2775, .height = 495, .font = {PGothic, 26.25, Bold}, .fore = Black, .flags = AlignCentre},
    {.name = "Text1", .kind = Kind::TextBox, .caption = "0", .left = 9120, .top = 1320, .width = 1815, .height = 825, .font = {PGothic, 36, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus},
    {.name = "Label1", .kind = Kind::Label, .caption = "円", .left = 11040, .top = 1440, .width = 495, .height = 735, .font = {PGothic, 27.75, Bold}},
    {.name = "Label10", .kind = Kind::Label, .caption = "あずかりきん", .left = 6360, .top = 3000, .width = 2775, .height = 495, .font = {PGothic, 24, Bold}, .fore = Black, .flags = AlignCentre},
    {.name = "Text2", .kind = Kind::TextBox, .caption = "0", .left = 9120, .top = 2880, .width = 1815, .height = 825, .font = {PGothic, 36, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus},
    {.name = "Label11", .kind = Kind::Label, .caption = "円", .left = 11040, .top = 3000, .width = 495, .height = 735, .font = {PGothic, 27.75, Bold}},
    {.name = "Command3", .kind = Kind::Button, .caption = "けいさん", .left = 6600, .top = 4200, .width = 2415, .height = 975, .font = ButtonFont, .back = Cream, .flags = Graphical},
    {.name = "Command1", .kind = Kind::Button, .caption = "クリア", .left = 9360, .top = 4200, .width = 2175, .height = 975, .font = ButtonFont, .back = Cream, .flags = Graphical},
    {.name = "Command2", .kind = Kind::Button, .caption = "レシート", .left = 9360, .top = 5520, .width = 2175, .height = 975, .font = ButtonFont, .back = Pink, .flags = Graphical},
    {.name = "Label12", .kind = Kind::Label, .caption = "おつりは", .left = 6360, .top = 6360, .width = 2535, .height = 495, .font = {PGothic, 24, Bold}, .fore = Black, .flags = AlignCentre},
    {.name = "Text3", .kind = Kind::TextBox, .caption = "0", .left = 6960, .top = 7080, .width = 3255, .height = 1065, .font = {PGothic, 48, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus},
    {.name = "Label13", .kind = Kind::Label, .caption = "円", .left = 10440, .top = 7200, .width = 855, .height = 735, .font = {PGothic, 36, Bold}},
    // Its blue fill colour is set but never painted: the rectangle is an outline only.
    {.name = "Shape1", .kind = Kind::Shape, .left = 360, .top = 960, .width = 5775, .height = 7455, .fore = 0x0000FF, .back = 0x0000FF, .borderWidth = 2},
    {.name = "Image6", .kind = Kind::Image, .left = 600, .top = 1200, .width = 1215, .height = 1215, .flags = Clickable},
    {.name = "Image1", .kind = Kind::Image, .left = 2520, .top = 1080, .width = 1335, .height = 1365, .flags = Clickable},
    {.name = "Image2", .kind = Kind::Image, .left = 4560, .top = 1200, .width = 1215, .height = 1215, .flags = Clickable},
    {.name = "Command4", .kind = Kind::Button, .caption = "５円", .left = 600, .top = 2520, .width = 1215, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "Command5", .kind = Kind::Button, .caption = "１０円", .left = 2520, .top = 2520, .width = 1335, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "Command6", .kind = Kind::Button, .caption = "５０円", .left = 4560, .top = 2520, .width = 1215, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "Image3", .kind = Kind::Image, .left = 1320, .top = 3360, .width = 1335, .height = 1335, .flags = Clickable},
    {.name = "Image4", .kind = Kind::Image, .left = 3720, .top = 3300, .width = 1455, .height = 1455, .flags = Clickable},
    {.name = "Command7", .kind = Kind::Button, .caption = "１００円", .left = 1200, .top = 4800, .width = 1575, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "Command8", .kind = Kind::Button, .caption = "５００円", .left = 3720, .top = 4800, .width = 1575, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "Image5", .kind = Kind::Image, .left = 960, .top = 5640, .width = 4560, .height = 2205, .flags = Clickable},
    {.name = "Command9", .kind = Kind::Button, .caption = "１０００円", .left = 2280, .top = 7880, .width = 2055, .height = 495, .font = ButtonFont, .back = Grey, .flags = Graphical},
    {.name = "Image7", .kind = Kind::Image, .left = 1080, .top = 1920, .width = 1335, .height = 1335},
    {.name = "Image8", .kind = Kind::Image, .left = 2640, .top = 1920, .width = 1335, .height = 1335},
    {.name = "Image9", .kind = Kind::Image, .left = 4200, .top = 1920, .width = 1335, .height = 1335},
    {.name = "Image10", .kind = Kind::Image, .left = 1080, .top = 3480, .width = 1335, .height = 1335},
    {.name = "Image11", .kind = Kind::Image, .left = 2640, .top = 3480, .width = 1335, .height = 1335},
    {.name = "Image12", .kind = Kind::Image, .left = 4200, .top = 3480, .width = 1335, .height = 1335},
    {.name = "Image13", .kind = Kind::Image, .left = 1080, .top = 5040, .width = 1335, .height = 1335},
    {.name = "Image14", .kind = Kind::Image, .left = 2640, .top = 5040, .width = 1335, .height = 1335},
    {.name = "Image15", .kind = Kind::Image, .left = 4200, .top = 5040, .width = 1335, .height = 1335},
};
// clang-format on

// The twelve money controls: a picture and a button for each piece of money, with the picture drawn into
// the screen's design.
struct Money
{
    int yen;
    const char* picture;
    const char* button;
    const char* name; // accessible name of the picture, as the button reads
    const char* art;
};

constexpr Money MoneyControls[] = {
    {5, "Image6", "Command4", "５円", ":/money/5yen.svg"},
    {10, "Image1", "Command5", "１０円", ":/money/10yen.svg"},
    {50, "Image2", "Command6", "５０円", ":/money/50yen.svg"},
    {100, "Image3", "Command7", "１００円", ":/money/100yen.svg"},
    {500, "Image4", "Command8", "５００円", ":/money/500yen.svg"},
    {1000, "Image5", "Command9", "１０００円", ":/money/1000yen.svg"},
};

// The order in which calculate hides the money controls and clear shows them again.
constexpr const char* MoneyButtons[] = {"Command4", "Command5", "Command6",
                                        "Command7", "Command8", "Command9"};
constexpr const char* MoneyPictures[] = {"Image1", "Image2", "Image3", "Image4", "Image5", "Image6"};
// Slots 1 to 9 of the coin layout, in reading order of the grid.
constexpr const char* Slots[] = {"Image7",  "Image8",  "Image9",  "Image10", "Image11",
                                 "Image12", "Image13", "Image14", "Image15"};

// The coins of the change layout: their picture files in the current directory and the same pictures built
// into the program, shown when a file is missing or cannot be read.
struct Coin
{
    int yen;
    const char* file;
    const char* name;
    const char* art;
};

constexpr Coin Coins[] = {
    {500, "500e.gif", "５００円", ":/coins/500e.gif"},
    {100, "100e.gif", "１００円", ":/coins/100e.gif"},
    {50, "50e.gif", "５０円", ":/coins/50e.gif"},
    {10, "10e.gif", "１０円", ":/coins/10e.gif"},
};

const QString InputError = QStringLiteral("入力エラー");

} // namespace

ChangeScreen::ChangeScreen()
    : Form(QStringLiteral("oturi"), QStringLiteral("おつりのけいさん"), 11880, 8595, Frame::Fixed),
      m_agent(Agent::create(QStringLiteral("oturi")))
{
    build(Controls, {"Command4", "Command5", "Command6", "Command7", "Command8", "Command9", "Command3",
                     "Command1", "Command2"});
    for (const char* name : Slots) // the grid above the money it overlaps; its slots let clicks through
        control(name)->raise();
    control("Text1")->setAccessibleName(QStringLiteral("だいきん"));
    control("Text2")->setAccessibleName(QStringLiteral("あずかりきん"));
    control("Text3")->setAccessibleName(QStringLiteral("おつり"));
    for (const char* amount : {"Text1", "Text2", "Text3"})
        TextFit::keep(control(amount));

    for (const Money& money : MoneyControls) {
        PictureBox* picture = image(money.picture);
        picture->setAccessibleName(QString::fromUtf8(money.name));
        if (const std::optional<Picture> art = Picture::fromResource(QString::fromUtf8(money.art)))
            picture->setPicture(*art);
        const int yen = money.yen;
        connect(picture, &PictureBox::clicked, this, [this, yen] { handOver(yen); });
        connect(button(money.button), &QAbstractButton::clicked, this, [this, yen] { handOver(yen); });
    }
    connect(button("Command3"), &QAbstractButton::clicked, this, &ChangeScreen::calculate);
    connect(button("Command1"), &QAbstractButton::clicked, this, &ChangeScreen::clear);
    connect(button("Command2"), &QAbstractButton::clicked, this, &ChangeScreen::receipt);
    // closeRequested stays unconnected: the window manager's close is ignored, "レシート" is the way out.
}

ChangeScreen::~ChangeScreen() = default;

void ChangeScreen::load()
{
    const Module1& m = Module1::global();
    CentreOnScreen(*this);
    setText(control("Text1"), m.SaleTotal.spaced());
    m_shownTotal = m.SaleTotal;

    m_agent->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    m_character = m_agent->Item(Agent::ShopCharacterId);
    if (m_character) {
        // The character's top-left corner goes 10500 twips right of and 500 twips below the window's.
        m_character->MoveTo(twips::toPixels(leftTwips() + 10500), twips::toPixels(topTwips() + 500));
        m_character->setTTSModeID(Agent::JapaneseSpeechMode);
    }
    announce(QStringLiteral("代金は") + m.SaleTotal.spaced() + QStringLiteral("円です"));
}

void ChangeScreen::handOver(int yen)
{
    const std::optional<Amount> tendered =
        Tendering::AddTendered(Module1::global(), static_cast<qint16>(yen));
    if (!tendered) {
        refuse(QStringLiteral("これいじょう おかねを うけとれません"));
        return;
    }
    setText(control("Text2"), tendered->spaced());
    // The running amount handed over, not the piece just added.
    announce(tendered->spaced() + QStringLiteral("円"));
}

void ChangeScreen::calculate()
{
    Module1& m = Module1::global();
    const Tendering::ChangeAnswer answer = Tendering::ComputeChange(m);
    switch (answer.kind) {
    case Tendering::ChangeAnswer::TooLittle:
        return; // not enough yet: nothing shows, nothing is said
    case Tendering::ChangeAnswer::OutOfRange:
        refuse(QStringLiteral("おつりが おおきすぎて けいさんできません"));
        return;
    case Tendering::ChangeAnswer::Change:
        break;
    }

    setText(control("Text3"), answer.change.spaced());
    announce(QStringLiteral("おつりは") + answer.change.spaced() + QStringLiteral("円になります"));

    for (const char* name : MoneyButtons)
        control(name)->hide();
    for (const char* name : MoneyPictures)
        control(name)->hide();
    for (const char* name : Slots)
        control(name)->show();

    // Slots without a coin keep what they show: nothing, on a new screen or after a clear.
    const QList<int> coins = Tendering::LayoutChange(m);
    for (qsizetype i = 0; i < coins.size(); ++i)
        showCoin(image(Slots[i]), coins.at(i));
}

void ChangeScreen::clear()
{
    backToHandingOver();
    setText(control("Text2"), QStringLiteral("0"));
    Module1::global().Tendered = 0;
}

// The grid hidden and emptied, the money controls back and the change at "0".
void ChangeScreen::backToHandingOver()
{
    for (const char* name : Slots)
        control(name)->hide();
    for (const char* name : MoneyButtons)
        control(name)->show();
    for (const char* name : MoneyPictures)
        control(name)->show();
    for (const char* name : Slots) {
        image(name)->setPicture(Picture());
        image(name)->setAccessibleName(QString());
    }
    setText(control("Text3"), QStringLiteral("0"));
}

void ChangeScreen::showCurrentTotal()
{
    const Amount total = Module1::global().SaleTotal;
    if (total != m_shownTotal)
        backToHandingOver();
    setText(control("Text1"), total.spaced());
    m_shownTotal = total;
    announce(QStringLiteral("代金は") + total.spaced() + QStringLiteral("円です"));
}

void ChangeScreen::receipt()
{
    Module1& m = Module1::global();
    const std::optional<Amount> change = Tendering::ReceiptChange(m);
    if (!change) {
        refuse(QStringLiteral("おつりが おおきすぎて けいさんできません"));
        return;
    }

    screens::Registry& screens = screens::registry();
    screens.insatu().setPayment(m.Tendered.spaced() + QStringLiteral("円"),
                                change->spaced() + QStringLiteral("円"));
    m.Tendered = 0;
    screens.show(screens::Name::moruka);
    screens.show(screens::Name::insatu);

    m.SaleTotal = 0;
    screens.moruka().clearSale();
    m.UndoReady = 0;

    screens.unload(screens::Name::oturi);
}

void ChangeScreen::announce(const QString& words)
{
    if (!m_character)
        return;
    m_character->Show();
    m_character->Speak(words);
    m_character->Hide();
}

void ChangeScreen::refuse(const QString& message)
{
    Dialogs::current().stopMessage(this, message, InputError);
}

void ChangeScreen::showCoin(PictureBox* slot, int yen)
{
    const auto coin =
        std::find_if(std::begin(Coins), std::end(Coins), [yen](const Coin& c) { return c.yen == yen; });
    Q_ASSERT(coin != std::end(Coins));
    if (coin == std::end(Coins))
        return;
    // A coin file that is missing or cannot be read shows the coin's built-in picture instead.
    std::optional<Picture> picture = LoadPicture(QString::fromUtf8(coin->file));
    if (!picture)
        picture = Picture::fromResource(QString::fromUtf8(coin->art));
    slot->setPicture(picture.value_or(Picture()));
    slot->setAccessibleName(QString::fromUtf8(coin->name));
}
