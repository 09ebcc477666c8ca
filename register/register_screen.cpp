#include "register_screen.h"

#include "character.h"
#include "dialogs.h"
#include "module1.h"
#include "sale_tally.h"
#include "text_fit.h"
#include "twips.h"

#include <QAction>
#include <QScrollBar>

using namespace form;

namespace {

constexpr int Blue = 0x0000FF;
constexpr int Green = 0x008000;
constexpr int Orange = 0xFF8000;
constexpr int Black = 0x000000;
constexpr int ProductFace = 0xFFFFC0;

constexpr Font PriceFont = {PGothic, 18, Italic};
constexpr Font ProductFont = {PGothic, 20.25};

// clang-format off
constexpr Control Controls[] = {
    {.name = "Shape2", .kind = Kind::Shape, .left = 11160, .top = 480, .width = 3615, .height = 1935, .fore = 0x808080, .back = Black, .flags = Filled, .borderWidth = 3},
    {.name = "Shape3", .kind = Kind::Shape, .left = 12000, .top = 2400, .width = 2055, .height = 375, .back = 0x808080, .flags = Filled, .borderWidth = 0},
    {.name = "Shape1", .kind = Kind::Shape, .left = 11385, .top = 3945, .width = 3285, .height = 3660, .flags = InsideBorder},
    {.name = "label4", .kind = Kind::Label, .caption = "ピポラ", .left = 6360, .top = 1440, .width = 4695, .height = 735, .font = {PGothic, 27.75, Bold | Italic}, .fore = Blue},
    {.name = "Label11", .kind = Kind::Label, .left = 1200, .top = 600, .width = 8295, .height = 735, .font = {PGothic, 36, Bold | Italic}, .fore = Blue, .flags = AlignCentre},
    {.name = "Image1", .kind = Kind::Image, .left = 240, .top = 2640, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "Image2", .kind = Kind::Image, .left = 3720, .top = 2640, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "Image3", .kind = Kind::Image, .left = 7200, .top = 2640, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "Image4", .kind = Kind::Image, .left = 240, .top = 6840, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "Image5", .kind = Kind::Image, .left = 3720, .top = 6840, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "Image6", .kind = Kind::Image, .left = 7200, .top = 6840, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "Label5", .kind = Kind::Label, .left = 840, .top = 5040, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "Label6", .kind = Kind::Label, .left = 4320, .top = 5040, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "Label7", .kind = Kind::Label, .left = 7800, .top = 5040, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "Label8", .kind = Kind::Label, .left = 840, .top = 9240, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "Label9", .kind = Kind::Label, .left = 4320, .top = 9240, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "Label10", .kind = Kind::Label, .left = 7800, .top = 9240, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "Command3", .kind = Kind::Button, .left = 240, .top = 5400, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "Command5", .kind = Kind::Button, .left = 3720, .top = 5400, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "Command6", .kind = Kind::Button, .left = 7200, .top = 5400, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "Command7", .kind = Kind::Button, .left = 240, .top = 9600, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "Command8", .kind = Kind::Button, .left = 3720, .top = 9600, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "Command9", .kind = Kind::Button, .left = 7200, .top = 9600, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "Label2", .kind = Kind::Label, .caption = "ごうけい", .left = 11400, .top = 720, .width = 1215, .height = 375, .font = {PGothic, 15.75, Bold}, .fore = Orange, .back = Black, .flags = SingleBorder | AlignCentre},
    {.name = "Text1", .kind = Kind::TextBox, .caption = "0", .left = 11520, .top = 1200, .width = 2415, .height = 945, .font = {Gothic, 45, Bold}, .fore = Orange, .back = Black, .flags = AlignRight},
    {.name = "Label3", .kind = Kind::Label, .caption = "円", .left = 13995, .top = 1440, .width = 615, .height = 615, .font = {PGothic, 27.75, Bold}, .fore = Orange, .back = Black},
    {.name = "Label1", .kind = Kind::Label, .caption = "おかいあげ品", .left = 11400, .top = 3360, .width = 2055, .height = 375, .font = {PGothic, 15.75, Bold}, .back = 0x80FF80, .flags = SingleBorder | AlignCentre},
    {.name = "Text2", .kind = Kind::TextBox, .left = 11400, .top = 3960, .width = 2415, .height = 3615, .font = {Gothic, 12, Bold}, .back = 0xFFFFFF, .flags = NoBorder | MultiLine},
    {.name = "Text3", .kind = Kind::TextBox, .left = 13800, .top = 3960, .width = 855, .height = 3615, .font = {Gothic, 12, Bold}, .flags = NoBorder | MultiLine | AlignRight},
    {.name = "Command4", .kind = Kind::Button, .caption = "リセット", .left = 11520, .top = 8160, .width = 1425, .height = 855, .font = {PGothic, 14.25, Bold}},
    {.name = "Command1", .kind = Kind::Button, .caption = "もどる", .left = 13200, .top = 8160, .width = 1425, .height = 855, .font = {PGothic, 14.25, Bold}},
    {.name = "Command2", .kind = Kind::Button, .caption = "かいけい", .left = 11520, .top = 9360, .width = 3135, .height = 975, .font = {PGothic, 20.25, Bold}, .back = 0xFFFF80, .flags = Graphical},
};
// clang-format on

// The controls of each slot 1..6: button, picture, price label.
constexpr const char* SlotButton[] = {"Command3", "Command5", "Command6", "Command7", "Command8", "Command9"};
constexpr const char* SlotImage[] = {"Image1", "Image2", "Image3", "Image4", "Image5", "Image6"};
constexpr const char* SlotPrice[] = {"Label5", "Label6", "Label7", "Label8", "Label9", "Label10"};

const QString InputError = QStringLiteral("入力エラー");

} // namespace

RegisterScreen::RegisterScreen()
    : Form(QStringLiteral("moruka"), QStringLiteral("ピポラ"), 15120, 10650, Frame::Sizable)
{
    build(Controls, {"Text1", "Text2", "Command4", "Command1", "Command2", "Command3", "Command5", "Command6",
                     "Command7", "Command8", "Command9", "Text3"});
    control("Text1")->setAccessibleName(QStringLiteral("ごうけい"));
    control("Text2")->setAccessibleName(QStringLiteral("おかいあげ品 なまえ"));
    control("Text3")->setAccessibleName(QStringLiteral("おかいあげ品 ねだん"));
    TextFit::keep(control("Text1"));
    // A price line too wide for its box shrinks both lists alike, so names and prices stay level.
    TextFit::keep(control("Text3"), {control("Text2")});
    // The names and the prices are one list shown in two boxes: whatever scrolls one (wheel, keys, a
    // scroll bar, a program) scrolls the other to the same line.
    const auto follow = [this](MultiLineBox* from, MultiLineBox* to) {
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                &QScrollBar::setValue);
        // Scrolling to keep the text cursor in view moves the bar without its signal.
        connect(from, &QPlainTextEdit::updateRequest, to, [from, to](const QRect&, int dy) {
            if (dy != 0)
                to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
        });
    };
    follow(control<MultiLineBox>("Text2"), control<MultiLineBox>("Text3"));
    follow(control<MultiLineBox>("Text3"), control<MultiLineBox>("Text2"));

    for (int k = 1; k <= Module1::SlotCount; ++k) {
        connect(button(SlotButton[k - 1]), &QAbstractButton::clicked, this, [this, k] { addProduct(k); });
        connect(image(SlotImage[k - 1]), &PictureBox::clicked, this, [this, k] { addProduct(k); });
    }
    connect(button("Command1"), &QAbstractButton::clicked, this, &RegisterScreen::stepBack);
    connect(button("Command4"), &QAbstractButton::clicked, this, &RegisterScreen::reset);
    connect(button("Command2"), &QAbstractButton::clicked, this, &RegisterScreen::checkout);

    connect(addMenuCommand("ItemSet", QStringLiteral("設定(&S)")), &QAction::triggered, this,
            [] { screens::registry().show(screens::Name::frmList); });
    connect(addMenuCommand("ItemEnd", QStringLiteral("終了(&E)")), &QAction::triggered, this,
            [] { screens::registry().end(); });
    // Closing the register's window ends the program, as its menu does.
    connect(this, &Form::closeRequested, this, [] { screens::registry().end(); });
}

RegisterScreen::~RegisterScreen() = default;

void RegisterScreen::load()
{
    Module1::global().UndoReady = 0;
    CentreOnScreen(*this);
    screens::registry().show(screens::Name::moruka);
    screens::registry().show(screens::Name::frmList);

    m_agent = Agent::create(objectName());
    m_agent->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    m_character = m_agent->Item(Agent::ShopCharacterId);
    if (m_character)
        m_character->setTTSModeID(Agent::JapaneseSpeechMode);
}

void RegisterScreen::setProduct(int k, const QString& name, const QString& priceCaption,
                                const Picture& picture)
{
    setText(control(SlotButton[k - 1]), name);
    setText(control(SlotPrice[k - 1]), priceCaption);
    PictureBox* img = image(SlotImage[k - 1]);
    img->setPicture(picture);
    img->setAccessibleName(name);
}

void RegisterScreen::setUserName(const QString& name)
{
    setText(control("Label11"), name);
}

QString RegisterScreen::userName() const
{
    return text(control("Label11"));
}

void RegisterScreen::clearSale()
{
    setText(control("Text1"), QStringLiteral("0"));
    setText(control("Text2"), QString());
    setText(control("Text3"), QString());
}

void RegisterScreen::announce(const QString& words)
{
    if (!m_character)
        return;
    // Five pixels right of the window's left edge and 56 below its top, wherever the window stands now.
    m_character->MoveTo(twips::toPixels(leftTwips() + 75), twips::toPixels(topTwips() + 840));
    m_character->Show();
    m_character->Speak(words);
    m_character->Hide();
}

// The register speaks first, then shows the new texts.
void RegisterScreen::showTally(const TallyOutput& out)
{
    if (out.Speech)
        announce(*out.Speech);
    if (out.TotalText)
        setText(control("Text1"), *out.TotalText);
    if (out.NamesText)
        setText(control("Text2"), *out.NamesText);
    if (out.PricesText)
        setText(control("Text3"), *out.PricesText);
    if (out.NamesText || out.PricesText)
        showNewestLine();
}

// The lists are written whole, which scrolls them back to their first line; the newest line is the one to
// see.
void RegisterScreen::showNewestLine()
{
    for (const char* name : {"Text2", "Text3"}) {
        auto* box = control<MultiLineBox>(name);
        box->moveCursor(QTextCursor::End);
        box->ensureCursorVisible();
    }
}

void RegisterScreen::addProduct(int k)
{
    const TallyOutput out =
        SaleTally::AddItem(Module1::global(), k, text(control("Text2")), text(control("Text3")));
    if (out.outOfRange) {
        Dialogs::current().stopMessage(
            this, QStringLiteral("ごうけいが おおきすぎて、これいじょう たせません。"), InputError);
        return;
    }
    showTally(out);
}

void RegisterScreen::stepBack()
{
    const TallyOutput out = SaleTally::StepBack(Module1::global());
    if (out.outOfRange) {
        Dialogs::current().stopMessage(
            this, QStringLiteral("ごうけいが けいさんできないので、もどれません。"), InputError);
        return;
    }
    showTally(out);
}

void RegisterScreen::reset()
{
    showTally(SaleTally::ResetSale(Module1::global()));
}

void RegisterScreen::checkout()
{
    const Module1& m = Module1::global();
    if (m.SaleTotal == Amount(0))
        return;
    // The lists go straight to the receipt; the one-step-back snapshot of the last add stays as it was, so a
    // step back after checkout still restores the lists that belong to the lowered total.
    screens::registry().insatu().setSale(text(control("Text2")), text(control("Text3")),
                                         m.SaleTotal.spaced() + SaleTally::Yen);
    // A change screen still open from an earlier checkout comes forward with the total as it is now.
    if (screens::registry().isLoaded(screens::Name::oturi))
        screens::registry().oturi().showCurrentTotal();
    screens::registry().show(screens::Name::oturi);
}
