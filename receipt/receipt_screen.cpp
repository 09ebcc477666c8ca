/*
 * Builds the receipt window from one table of controls and prints from the same rows, so the
 * places on paper follow the places on the screen. Other screens fill it through setUserName,
 * setSale and setPayment, which write ready-made captions straight into the widgets. The widgets
 * are where the sale is held: printout() reads the texts back from them, and print() passes the
 * result on and tells how it went. The scroll bar is not in the table; eventFilter keeps it beside
 * the prices box.
 */
#include "receipt_screen.h"

#include "dialogs.h"
#include "scroll_together.h"
#include "shop_state.h"
#include "text_fit.h"
#include "texts.h"

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

using namespace form;

namespace {

// The labels' background, the same white the constructor gives the window, so that no label stands
// out as a box on the receipt.
constexpr int White = 0xFFFFFF;

// clang-format off
constexpr Control Controls[] = {
    {.name = "border", .kind = Kind::Shape, .left = 0, .top = 0, .width = 8235, .height = 5775, .fore = 0xFF00FF, .flags = InsideBorder, .borderWidth = 5},
    {.name = "titleReading", .kind = Kind::Label, .caption = "り ょ う し ゅ う し ょ", .left = 4680, .top = 240, .width = 2175, .height = 255, .back = White, .flags = AlignCentre},
    {.name = "titleLabel", .kind = Kind::Label, .caption = "領　収　書", .left = 4320, .top = 480, .width = 2895, .height = 375, .font = {PGothic, 15.75, Bold}, .back = White, .flags = AlignCentre},
    {.name = "userNameLabel", .kind = Kind::Label, .caption = " ", .left = 3960, .top = 960, .width = 3735, .height = 375, .font = {PGothic, 14.25, Bold | Italic}, .back = White, .flags = AlignCentre},
    {.name = "thanksLabel", .kind = Kind::Label, .caption = "ありがとうございました", .left = 4320, .top = 1440, .width = 2895, .height = 495, .font = {PGothic, 12}, .back = White, .flags = AlignCentre},
    {.name = "namesList", .kind = Kind::TextBox, .left = 4080, .top = 1800, .width = 2400, .height = 2775, .font = {PGothic, 12}, .flags = NoBorder | MultiLine | ReadOnly | NoFocus},
    {.name = "pricesList", .kind = Kind::TextBox, .left = 6480, .top = 1800, .width = 840, .height = 2775, .font = {PGothic, 12}, .flags = NoBorder | MultiLine | AlignRight | NoFocus},
    {.name = "totalHeading", .kind = Kind::Label, .caption = "ごうけい", .left = 4320, .top = 4680, .width = 975, .height = 255, .font = {Gothic, 12}, .back = White},
    {.name = "tenderedHeading", .kind = Kind::Label, .caption = "あずかり", .left = 4320, .top = 4920, .width = 975, .height = 255, .font = {Gothic, 12}, .back = White},
    {.name = "changeHeading", .kind = Kind::Label, .caption = "つりせん", .left = 4320, .top = 5160, .width = 975, .height = 255, .font = {Gothic, 12}, .back = White},
    {.name = "totalDisplay", .kind = Kind::Label, .left = 6120, .top = 4680, .width = 1200, .height = 255, .font = {PGothic, 12}, .back = White, .flags = AlignRight},
    {.name = "tenderedDisplay", .kind = Kind::Label, .left = 6120, .top = 4920, .width = 1200, .height = 255, .font = {PGothic, 12}, .back = White, .flags = AlignRight},
    {.name = "changeDisplay", .kind = Kind::Label, .left = 6120, .top = 5160, .width = 1200, .height = 255, .font = {PGothic, 12}, .back = White, .flags = AlignRight},
    {.name = "printButton", .kind = Kind::Button, .caption = "いんさつ", .left = 960, .top = 1320, .width = 2175, .height = 975, .font = {PGothic, 20.25}, .back = 0xFFC0C0, .flags = Graphical},
    {.name = "closeButton", .kind = Kind::Button, .caption = "とじる", .left = 960, .top = 3000, .width = 2175, .height = 975, .font = {PGothic, 20.25}, .back = 0xC0FFFF, .flags = Graphical},
};
// clang-format on

constexpr ReceiptDesign OnPaper = {
    .titleReading = &Controls[row(Controls, "titleReading")],
    .title = &Controls[row(Controls, "titleLabel")],
    .shopName = &Controls[row(Controls, "userNameLabel")],
    .thanks = &Controls[row(Controls, "thanksLabel")],
    .names = &Controls[row(Controls, "namesList")],
    .prices = &Controls[row(Controls, "pricesList")],
    .headings = {&Controls[row(Controls, "totalHeading")], &Controls[row(Controls, "tenderedHeading")],
                 &Controls[row(Controls, "changeHeading")]},
    .amounts = {&Controls[row(Controls, "totalDisplay")], &Controls[row(Controls, "tenderedDisplay")],
                &Controls[row(Controls, "changeDisplay")]},
};

} // namespace

// Leaves the receipt blank: load() brings the shop's name, and the setters bring the sale and the
// payment.
ReceiptScreen::ReceiptScreen(const ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs)
    : Form(QStringLiteral("receipt"), QStringLiteral("レシート"), 8295, 5835, Frame::None), m_shop(shop),
      m_navigator(navigator), m_dialogs(dialogs)
{
    // Background and text are set together. With only the background white, a dark desktop theme
    // would leave its light text on it.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    // The two lists stand borderless on the white receipt, where the focus could not be seen: Tab passes
    // them by (the prices still take typing after a click), and the receipt opens on its print button.
    const Widgets built = build(Controls);
    // A reference, so the assignments below fill m_controls itself. Rows are found by name, so the
    // table may be reordered freely, but the type asked for has to match the row's kind: a TextBox
    // row with MultiLine is a MultiLineBox. The title, the thanks and the headings are not kept,
    // because their captions do not change here.
    ReceiptControls& c = m_controls;
    c.border = built.at<ShapeBox>(row(Controls, "border"));
    c.userNameLabel = built.at<QLabel>(row(Controls, "userNameLabel"));
    c.namesList = built.at<MultiLineBox>(row(Controls, "namesList"));
    c.pricesList = built.at<MultiLineBox>(row(Controls, "pricesList"));
    c.totalDisplay = built.at<QLabel>(row(Controls, "totalDisplay"));
    c.tenderedDisplay = built.at<QLabel>(row(Controls, "tenderedDisplay"));
    c.changeDisplay = built.at<QLabel>(row(Controls, "changeDisplay"));
    c.printButton = built.at<QPushButton>(row(Controls, "printButton"));
    c.closeButton = built.at<QPushButton>(row(Controls, "closeButton"));
    setFocusOrder({c.printButton, c.closeButton});
    // The lists have no heading on the screen, so a screen reader needs these names to tell them
    // apart.
    c.namesList->setAccessibleName(QStringLiteral("おかいあげ品の なまえ"));
    c.pricesList->setAccessibleName(QStringLiteral("おかいあげ品の ねだん"));
    for (QLabel* amount : {c.totalDisplay, c.tenderedDisplay, c.changeDisplay})
        TextFit::keep(amount);
    // A price line too wide for its box shrinks both lists alike, so names and prices stay level.
    TextFit::keep(c.pricesList, {c.namesList});
    c.listsBar = new QScrollBar(Qt::Vertical, client());
    c.listsBar->setObjectName(QStringLiteral("listsBar"));
    c.listsBar->setAccessibleName(QStringLiteral("おかいあげ品の つづき"));
    c.listsBar->setFocusPolicy(Qt::NoFocus);
    // Installed after listsBar is set, because eventFilter uses the bar without testing for null.
    c.pricesList->installEventFilter(this);
    scrollTogether({c.namesList, c.pricesList}, c.listsBar);
    // The click drops the outcome print() returns; print() has already told the user by then.
    connect(c.printButton, &QAbstractButton::clicked, this, &ReceiptScreen::print);
    connect(c.closeButton, &QAbstractButton::clicked, this, &ReceiptScreen::closeReceipt);
}

// An empty name in the record leaves the label as it is: the blank caption from the table, or a
// name setUserName has already written.
void ReceiptScreen::load()
{
    CentreOnScreen(*this);
    // A receipt made anew shows the shop's name as the shared record holds it.
    if (!m_shop.UserName.isEmpty())
        setUserName(m_shop.UserName);
}

// Writes the label and not the shared record. The paper and the PDF's file name take the shop's
// name from this label.
void ReceiptScreen::setUserName(const QString& name)
{
    setText(m_controls.userNameLabel, name);
}

// The two texts must keep their lines in step: line n of `prices` belongs to line n of `names`, on
// the screen and on paper. The payment labels are not cleared here; they keep their text until
// setPayment writes them.
void ReceiptScreen::setSale(const QString& names, const QString& prices, const QString& totalCaption)
{
    setText(m_controls.namesList, names);
    setText(m_controls.pricesList, prices);
    setText(m_controls.totalDisplay, totalCaption);
    TextFit::refit(m_controls.totalDisplay);
}

// Touches other controls than setSale, so the two may be called in either order. The refit follows
// the new texts, because the fit depends on what the labels now hold.
void ReceiptScreen::setPayment(const QString& tenderedCaption, const QString& changeCaption)
{
    setText(m_controls.tenderedDisplay, tenderedCaption);
    setText(m_controls.changeDisplay, changeCaption);
    TextFit::refit(m_controls.tenderedDisplay);
    TextFit::refit(m_controls.changeDisplay);
}

// Watches without consuming: the event goes on to Form in every case, so the prices box still
// handles its own resizing and moving.
bool ReceiptScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The scroll bar stands against the prices' right edge, however the prices box is placed and sized.
    if (watched == m_controls.pricesList &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        // Qt sends Resize and Move after the geometry has changed, so this is already the new
        // place.
        const QRect prices = m_controls.pricesList->geometry();
        // As wide as the style makes it, at the screen's scale like everything beside it.
        const int width =
            std::max(1, qRound(scale() * m_controls.listsBar->style()->pixelMetric(
                                             QStyle::PM_ScrollBarExtent, nullptr, m_controls.listsBar)));
        // QRect::right() is the last column inside the box: a box at 432 that is 56 wide has
        // right() 487, so the bar starts at 488, with neither gap nor overlap. A style extent of
        // 16 at scale 1.5 makes the bar 24 wide.
        m_controls.listsBar->setGeometry(prices.right() + 1, prices.top(), width, prices.height());
    }
    return Form::eventFilter(watched, event);
}

// A price typed into its box goes on paper as typed, while the total stays the caption setSale
// wrote; nothing is added up again. OnPaper points into the static table, so the printout does not
// depend on this window for its design.
ReceiptPrintout ReceiptScreen::printout() const
{
    const ReceiptControls& c = m_controls;
    return ReceiptPrintout(OnPaper, {.shopName = text(c.userNameLabel),
                                     .names = ReceiptPrintout::lines(text(c.namesList)),
                                     .prices = ReceiptPrintout::lines(text(c.pricesList)),
                                     .total = text(c.totalDisplay),
                                     .tendered = text(c.tenderedDisplay),
                                     .change = text(c.changeDisplay)});
}

// Ends in one of three messages: the refusal, printed on paper (an empty pdfFile), or saved as a
// PDF. The outcome is also returned to the caller.
Outcome<Printed> ReceiptScreen::print()
{
    // Folder and name are made ready even when a printer takes the receipt, because it is Print
    // that finds out whether a file is needed.
    const UserFolder folder = DocumentsFolder();
    const QString fileName = SafeFileName(
        texts::receiptScreen::fileName(text(m_controls.userNameLabel), QDateTime::currentDateTime()));
    const Outcome<Printed> result = Print(printout(), folder.path, fileName);

    // Read before a message opens, since the message takes the activation itself. A receipt that
    // was not active by then does not pull the user back from another window.
    const bool wasActive = isActiveWindow();
    if (!result)
        screens::refuse(m_dialogs, this, result.refusal());
    else if (result->pdfFile.isEmpty())
        m_dialogs.infoMessage(this, texts::receiptScreen::Printed, PrintTitle);
    else
        m_dialogs.infoMessage(this, texts::receiptScreen::savedInFolder(folder.documents, result->pdfFile),
                              PrintTitle);
    // A window manager may hand the activation to the register when the message closes: the receipt, a
    // tool window, takes it back.
    if (wasActive)
        activateWindow();
    return result;
}

// The unloading stands last, so that nothing of the receipt is used after it.
void ReceiptScreen::closeReceipt()
{
    m_navigator.unload(screens::Name::Receipt);
}
