#include "change_screen.h"

#include "character.h"
#include "dialogs.h"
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
    {.name = "titleLabel", .kind = Kind::Label, .caption = "おつりのけいさん", .left = 240, .top = 240, .width = 4215, .height = 495, .font = {PGothic, 26.25, Bold | Italic}, .fore = 0xFF00FF},
    {.name = "totalHeading", .kind = Kind::Label, .caption = "だいきん", .left = 6360, .top = 1440, .width = 2775, .height = 495, .font = {PGothic, 26.25, Bold}, .fore = Black, .flags = AlignCentre},
    {.name = "totalDisplay", .kind = Kind::TextBox, .caption = "0", .left = 9120, .top = 1320, .width = 1815, .height = 825, .font = {PGothic, 36, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus},
    {.name = "totalYen", .kind = Kind::Label, .caption = "円", .left = 11040, .top = 1440, .width = 495, .height = 735, .font = {PGothic, 27.75, Bold}},
    {.name = "tenderedHeading", .kind = Kind::Label, .caption = "あずかりきん", .left = 6360, .top = 3000, .width = 2775, .height = 495, .font = {PGothic, 24, Bold}, .fore = Black, .flags = AlignCentre},
    {.name = "tenderedDisplay", .kind = Kind::TextBox, .caption = "0", .left = 9120, .top = 2880, .width = 1815, .height = 825, .font = {PGothic, 36, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus},
    {.name = "tenderedYen", .kind = Kind::Label, .caption = "円", .left = 11040, .top = 3000, .width = 495, .height = 735, .font = {PGothic, 27.75, Bold}},
    {.name = "calculateButton", .kind = Kind::Button, .caption = "けいさん", .left = 6600, .top = 4200, .width = 2415, .height = 975, .font = ButtonFont, .back = Cream, .flags = Graphical},
    {.name = "clearButton", .kind = Kind::Button, .caption = "クリア", .left = 9360, .top = 4200, .width = 2175, .height = 975, .font = ButtonFont, .back = Cream, .flags = Graphical},
    {.name = "receiptButton", .kind = Kind::Button, .caption = "レシート", .left = 9360, .top = 5520, .width = 2175, .height = 975, .font = ButtonFont, .back = Pink, .flags = Graphical},
    {.name = "changeHeading", .kind = Kind::Label, .caption = "おつりは", .left = 6360, .top = 6360, .width = 2535, .height = 495, .font = {PGothic, 24, Bold}, .fore = Black, .flags = AlignCentre},
    {.name = "changeDisplay", .kind = Kind::TextBox, .caption = "0", .left = 6960, .top = 7080, .width = 3255, .height = 1065, .font = {PGothic, 48, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus},
    {.name = "changeYen", .kind = Kind::Label, .caption = "円", .left = 10440, .top = 7200, .width = 855, .height = 735, .font = {PGothic, 36, Bold}},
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
};
// clang-format on

// The money handed over, in the order of the money controls 1..6: its amount, the accessible name of its
// picture (as its button reads) and the picture drawn into the screen's design.
struct Money
{
    int yen;
    const char* name;
    const char* art;
};

constexpr Money MoneyKinds[] = {
    {5, "５円", ":/money/5yen.svg"},         {10, "１０円", ":/money/10yen.svg"},
    {50, "５０円", ":/money/50yen.svg"},     {100, "１００円", ":/money/100yen.svg"},
    {500, "５００円", ":/money/500yen.svg"}, {1000, "１０００円", ":/money/1000yen.svg"},
};
static_assert(std::size(MoneyKinds) == ChangeControls::MoneyCount);
static_assert([] {
    for (int i = 0; i < ChangeControls::MoneyCount; ++i)
        if (MoneyKinds[i].yen != Tendering::Money.at(i))
            return false;
    return true;
}());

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

} // namespace

ChangeScreen::ChangeScreen(ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs,
                           const Agent::Factory& characters)
    : Form(QStringLiteral("change"), QStringLiteral("おつりのけいさん"), 11880, 8595, Frame::Fixed),
      m_shop(shop), m_navigator(navigator), m_dialogs(dialogs), m_agent(characters(QStringLiteral("change")))
{
    const Widgets built = build(Controls);
    ChangeControls& c = m_controls;
    c.totalDisplay = built.at<QLineEdit>(row(Controls, "totalDisplay"));
    c.tenderedDisplay = built.at<QLineEdit>(row(Controls, "tenderedDisplay"));
    c.changeDisplay = built.at<QLineEdit>(row(Controls, "changeDisplay"));
    c.calculateButton = built.at<QPushButton>(row(Controls, "calculateButton"));
    c.clearButton = built.at<QPushButton>(row(Controls, "clearButton"));
    c.receiptButton = built.at<QPushButton>(row(Controls, "receiptButton"));
    c.moneyButtons = built.at<QPushButton>(rows<ChangeControls::MoneyCount>(Controls, "moneyButton"));
    c.moneyPictures = built.at<PictureBox>(rows<ChangeControls::MoneyCount>(Controls, "moneyPicture"));
    c.coinSlots = built.at<PictureBox>(rows<ChangeControls::CoinSlotCount>(Controls, "coinSlot"));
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
    for (int i = 1; i <= ChangeControls::MoneyCount; ++i)
        c.inSight << c.moneyPicture(i) << c.moneyButton(i);
    for (PictureBox* slot : c.coinSlots)
        c.inSight << slot;
    m_agent->standBeside(this, c.inSight);
    setFocusOrder({c.moneyButton(1), c.moneyButton(2), c.moneyButton(3), c.moneyButton(4), c.moneyButton(5),
                   c.moneyButton(6), c.calculateButton, c.clearButton, c.receiptButton});
    for (PictureBox* slot : c.coinSlots) // the grid above the money it overlaps; its slots let clicks through
        slot->raise();
    c.totalDisplay->setAccessibleName(QStringLiteral("だいきん"));
    c.tenderedDisplay->setAccessibleName(QStringLiteral("あずかりきん"));
    c.changeDisplay->setAccessibleName(QStringLiteral("おつり"));
    for (QLineEdit* amount : {c.totalDisplay, c.tenderedDisplay, c.changeDisplay})
        TextFit::keep(amount);

    for (int i = 1; i <= ChangeControls::MoneyCount; ++i) {
        const Money& money = MoneyKinds[i - 1];
        PictureBox* picture = c.moneyPicture(i);
        picture->setAccessibleName(QString::fromUtf8(money.name));
        if (const std::optional<Picture> art = Picture::fromResource(QString::fromUtf8(money.art)))
            picture->setPicture(*art);
        const int yen = money.yen;
        connect(picture, &PictureBox::clicked, this, [this, yen] { handOver(yen); });
        connect(c.moneyButton(i), &QAbstractButton::clicked, this, [this, yen] { handOver(yen); });
    }
    connect(c.calculateButton, &QAbstractButton::clicked, this, &ChangeScreen::calculate);
    connect(c.clearButton, &QAbstractButton::clicked, this, &ChangeScreen::clear);
    connect(c.receiptButton, &QAbstractButton::clicked, this, &ChangeScreen::receipt);
    // closeRequested stays unconnected: the window manager's close is ignored, "レシート" is the way out.
}

ChangeScreen::~ChangeScreen() = default;

void ChangeScreen::load()
{
    const ShopState& m = m_shop;
    CentreOnScreen(*this);
    setText(m_controls.totalDisplay, m.SaleTotal.spaced());
    m_shownTotal = m.SaleTotal;

    m_agent->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    m_character = m_agent->Item(Agent::ShopCharacterId);
    if (m_character) {
        // The character's top-left corner goes 10500 twips right of and 500 twips below the window's.
        const QPoint place = besideTwips(10500, 500);
        m_character->MoveTo(place.x(), place.y());
        m_character->setTTSModeID(Agent::JapaneseSpeechMode);
    }
    announce(texts::changeScreen::totalIs(m.SaleTotal));
}

void ChangeScreen::handOver(int yen)
{
    const Outcome<Amount> tendered = Tendering::AddTendered(m_shop, static_cast<qint16>(yen));
    if (!tendered) {
        screens::refuse(m_dialogs, this, tendered.refusal());
        return;
    }
    setText(m_controls.tenderedDisplay, tendered->spaced());
    // The running amount handed over, not the piece just added.
    announce(texts::withYen(*tendered));
}

void ChangeScreen::calculate()
{
    ShopState& m = m_shop;
    const Outcome<Amount> change = Tendering::ComputeChange(m);
    if (!change) {
        // Not enough handed over yet: nothing shows, nothing is said.
        if (change.refusal().kind != Refusal::Kind::NotEnoughTendered)
            screens::refuse(m_dialogs, this, change.refusal());
        return;
    }

    setText(m_controls.changeDisplay, change->spaced());
    announce(texts::changeScreen::changeIs(*change));

    for (QPushButton* button : m_controls.moneyButtons)
        button->hide();
    for (PictureBox* picture : m_controls.moneyPictures)
        picture->hide();
    for (PictureBox* slot : m_controls.coinSlots)
        slot->show();

    // Slots without a coin keep what they show: nothing, on a new screen or after a clear.
    const QList<int> coins = Tendering::LayoutChange(m);
    for (qsizetype i = 0; i < coins.size(); ++i)
        showCoin(m_controls.coinSlots.at(i), coins.at(i));
}

void ChangeScreen::clear()
{
    backToHandingOver();
    setText(m_controls.tenderedDisplay, QStringLiteral("0"));
    m_shop.Tendered = 0;
}

// The grid hidden and emptied, the money controls back and the change at "0".
void ChangeScreen::backToHandingOver()
{
    for (PictureBox* slot : m_controls.coinSlots)
        slot->hide();
    for (QPushButton* button : m_controls.moneyButtons)
        button->show();
    for (PictureBox* picture : m_controls.moneyPictures)
        picture->show();
    for (PictureBox* slot : m_controls.coinSlots) {
        slot->setPicture(Picture());
        slot->setAccessibleName(QString());
    }
    setText(m_controls.changeDisplay, QStringLiteral("0"));
}

void ChangeScreen::showCurrentTotal()
{
    const Amount total = m_shop.SaleTotal;
    if (total != m_shownTotal)
        backToHandingOver();
    setText(m_controls.totalDisplay, total.spaced());
    m_shownTotal = total;
    announce(texts::changeScreen::totalIs(total));
}

void ChangeScreen::receipt()
{
    const Outcome<ShopModel::FinishedSale> done = ShopModel::FinishSale(m_shop);
    if (!done) {
        screens::refuse(m_dialogs, this, done.refusal());
        return;
    }

    screens::Navigator& screens = m_navigator;
    screens.receiptScreen().setPayment(texts::withYen(done->tendered), texts::withYen(done->change));
    screens.show(screens::Name::Register);
    screens.show(screens::Name::Receipt);
    screens.registerScreen().clearSale();
    screens.unload(screens::Name::Change);
}

void ChangeScreen::announce(const QString& words)
{
    if (!m_character)
        return;
    m_character->Show();
    m_character->Speak(words);
    m_character->Hide();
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
