#include "registration_screen.h"

#include "dialogs.h"
#include "name_cleanup.h"
#include "price_parse.h"
#include "product_reading.h"
#include "screens.h"
#include "shop_pictures.h"
#include "shop_state.h"
#include "texts.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace form;

namespace {

constexpr Font Heading = {Gothic, 12};
constexpr const char* NameTip = "品名を入力してください。";
constexpr const char* PriceTip = "金額を入力してください。";
// The よみ buttons stand in the narrow free end of the rows, right of 参照.
constexpr Font ReadingFont = {Gothic, 8};

// clang-format off
constexpr Control Controls[] = {
    {.name = "titleLabel", .kind = Kind::Label, .caption = "商品の登録", .left = -120, .top = 120, .width = 4935, .height = 375, .font = {PGothic, 20.25}, .flags = AlignCentre},
    {.name = "nameHeading", .kind = Kind::Label, .caption = "品名", .left = 840, .top = 600, .width = 615, .height = 255, .font = Heading},
    {.name = "priceHeading", .kind = Kind::Label, .caption = "金額", .left = 2880, .top = 600, .width = 615, .height = 255, .font = Heading},
    {.name = "pictureHeading", .kind = Kind::Label, .caption = "画像ファイル", .left = 4320, .top = 600, .width = 1695, .height = 255, .font = Heading},
    {.name = "rowNumber1", .kind = Kind::Label, .caption = "１", .left = 240, .top = 960, .width = 375, .height = 255, .font = Heading},
    {.name = "nameBox1", .kind = Kind::TextBox, .left = 840, .top = 960, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "priceBox1", .kind = Kind::TextBox, .left = 2760, .top = 960, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "pictureBox1", .kind = Kind::TextBox, .left = 3960, .top = 960, .width = 3255, .height = 270},
    {.name = "browseButton1", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 960, .width = 615, .height = 270},
    {.name = "readingButton1", .kind = Kind::Button, .caption = "よみ", .left = 7995, .top = 960, .width = 375, .height = 270, .font = ReadingFont},
    {.name = "rowNumber2", .kind = Kind::Label, .caption = "２", .left = 240, .top = 1440, .width = 375, .height = 255, .font = Heading},
    {.name = "nameBox2", .kind = Kind::TextBox, .left = 840, .top = 1440, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "priceBox2", .kind = Kind::TextBox, .left = 2760, .top = 1440, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "pictureBox2", .kind = Kind::TextBox, .left = 3960, .top = 1440, .width = 3255, .height = 270},
    {.name = "browseButton2", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 1440, .width = 615, .height = 270},
    {.name = "readingButton2", .kind = Kind::Button, .caption = "よみ", .left = 7995, .top = 1440, .width = 375, .height = 270, .font = ReadingFont},
    {.name = "rowNumber3", .kind = Kind::Label, .caption = "３", .left = 240, .top = 1920, .width = 375, .height = 255, .font = Heading},
    {.name = "nameBox3", .kind = Kind::TextBox, .left = 840, .top = 1920, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "priceBox3", .kind = Kind::TextBox, .left = 2760, .top = 1920, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "pictureBox3", .kind = Kind::TextBox, .left = 3960, .top = 1920, .width = 3255, .height = 270},
    {.name = "browseButton3", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 1920, .width = 615, .height = 270},
    {.name = "readingButton3", .kind = Kind::Button, .caption = "よみ", .left = 7995, .top = 1920, .width = 375, .height = 270, .font = ReadingFont},
    {.name = "rowNumber4", .kind = Kind::Label, .caption = "４", .left = 240, .top = 2400, .width = 375, .height = 255, .font = Heading},
    {.name = "nameBox4", .kind = Kind::TextBox, .left = 840, .top = 2400, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "priceBox4", .kind = Kind::TextBox, .left = 2760, .top = 2400, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "pictureBox4", .kind = Kind::TextBox, .left = 3960, .top = 2400, .width = 3255, .height = 270},
    {.name = "browseButton4", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 2400, .width = 615, .height = 270},
    {.name = "readingButton4", .kind = Kind::Button, .caption = "よみ", .left = 7995, .top = 2400, .width = 375, .height = 270, .font = ReadingFont},
    {.name = "rowNumber5", .kind = Kind::Label, .caption = "５", .left = 240, .top = 2880, .width = 375, .height = 255, .font = Heading},
    {.name = "nameBox5", .kind = Kind::TextBox, .left = 840, .top = 2880, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "priceBox5", .kind = Kind::TextBox, .left = 2760, .top = 2880, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "pictureBox5", .kind = Kind::TextBox, .left = 3960, .top = 2880, .width = 3255, .height = 270},
    {.name = "browseButton5", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 2880, .width = 615, .height = 270},
    {.name = "readingButton5", .kind = Kind::Button, .caption = "よみ", .left = 7995, .top = 2880, .width = 375, .height = 270, .font = ReadingFont},
    {.name = "rowNumber6", .kind = Kind::Label, .caption = "６", .left = 240, .top = 3360, .width = 375, .height = 255, .font = Heading},
    {.name = "nameBox6", .kind = Kind::TextBox, .left = 840, .top = 3360, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "priceBox6", .kind = Kind::TextBox, .left = 2760, .top = 3360, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "pictureBox6", .kind = Kind::TextBox, .left = 3960, .top = 3360, .width = 3255, .height = 270},
    {.name = "browseButton6", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 3360, .width = 615, .height = 270},
    {.name = "readingButton6", .kind = Kind::Button, .caption = "よみ", .left = 7995, .top = 3360, .width = 375, .height = 270, .font = ReadingFont},
    {.name = "userNameHeading", .kind = Kind::Label, .caption = "使用者名", .left = 240, .top = 3840, .width = 1095, .height = 255, .font = Heading},
    {.name = "userNameBox", .kind = Kind::TextBox, .left = 1440, .top = 3840, .width = 2535, .height = 270},
    {.name = "confirmButton", .kind = Kind::Button, .caption = "これでよし", .left = 6000, .top = 3720, .width = 1815, .height = 495, .font = {Gothic, 11.25}},
    // Not of the design: the version and credits, for the grown-ups, in the free corner beside the title.
    // Not of the design either: the children who play and their records, for the grown-ups, beside it.
    {.name = "childrenButton", .kind = Kind::Button, .caption = "子ども", .left = 4920, .top = 165, .width = 720, .height = 300, .font = {Gothic, 9}},
    {.name = "reportButton", .kind = Kind::Button, .caption = "きろく", .left = 5700, .top = 165, .width = 720, .height = 300, .font = {Gothic, 9}},
    {.name = "aboutButton", .kind = Kind::Button, .caption = "ピポラについて", .left = 6480, .top = 165, .width = 1455, .height = 300, .font = {Gothic, 9}},
};
// clang-format on

const QString Digits = QStringLiteral("１２３４５６");

// The picture path as the register loads it: a relative path is taken from the shop folder.
std::optional<Picture> loadFrom(const QDir& shopFolder, const QString& path)
{
    if (path.isEmpty())
        return Picture();
    return LoadPicture(shopFolder.absoluteFilePath(QDir::fromNativeSeparators(path)));
}

// The focus leaves a box for another control of the screen, rather than the window stopping being active
// (the register or another program clicked) or a menu opening over the box.
bool leavesForAnotherControl(const QFocusEvent& event)
{
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

} // namespace

RegistrationScreen::RegistrationScreen(ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs)
    : Form(QStringLiteral("registration"), QStringLiteral("商品の登録"), 8415, 4335, Frame::FixedClose),
      m_shop(shop), m_navigator(navigator), m_dialogs(dialogs)
{
    QFont font(QString::fromUtf8(Gothic));
    font.setPointSizeF(9);
    setFont(font);
    const Widgets built = build(Controls);
    RegistrationControls& c = m_controls;
    c.nameBoxes = built.at<QLineEdit>(rows<CatalogueRecord::SlotCount>(Controls, "nameBox"));
    c.priceBoxes = built.at<QLineEdit>(rows<CatalogueRecord::SlotCount>(Controls, "priceBox"));
    c.pictureBoxes = built.at<QLineEdit>(rows<CatalogueRecord::SlotCount>(Controls, "pictureBox"));
    c.browseButtons = built.at<QPushButton>(rows<CatalogueRecord::SlotCount>(Controls, "browseButton"));
    c.userNameBox = built.at<QLineEdit>(row(Controls, "userNameBox"));
    c.confirmButton = built.at<QPushButton>(row(Controls, "confirmButton"));
    c.aboutButton = built.at<QPushButton>(row(Controls, "aboutButton"));
    c.childrenButton = built.at<QPushButton>(row(Controls, "childrenButton"));
    c.reportButton = built.at<QPushButton>(row(Controls, "reportButton"));
    c.readingButtons = built.at<QPushButton>(rows<CatalogueRecord::SlotCount>(Controls, "readingButton"));
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        // A box that opens below its button, like a menu, and closes once its reading is checked: the
        // design's controls keep their places and are covered only while a reading is being typed.
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("readingFrame%1").arg(k));
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(6, 4, 6, 6);
        layout->setSpacing(3);
        auto* prompt = new QLabel(texts::registrationScreen::ReadingPrompt, frame);
        prompt->setWordWrap(true);
        auto* box = new QLineEdit(frame);
        box->setObjectName(QStringLiteral("readingBox%1").arg(k));
        layout->addWidget(prompt);
        layout->addWidget(box);
        frame->hide();
        c.readingFrames.at(k - 1) = frame;
        c.readingBoxes.at(k - 1) = box;
    }
    // The order of the design, which visits これでよし and the first 参照 after the first row.
    setFocusOrder(
        {c.nameBox(1),       c.priceBox(1),      c.pictureBox(1),    c.confirmButton,    c.browseButton(1),
         c.nameBox(2),       c.priceBox(2),      c.pictureBox(2),    c.browseButton(2),  c.nameBox(3),
         c.priceBox(3),      c.pictureBox(3),    c.nameBox(4),       c.priceBox(4),      c.pictureBox(4),
         c.nameBox(5),       c.priceBox(5),      c.pictureBox(5),    c.nameBox(6),       c.priceBox(6),
         c.pictureBox(6),    c.browseButton(3),  c.browseButton(4),  c.browseButton(5),  c.browseButton(6),
         c.userNameBox,      c.childrenButton,   c.reportButton,     c.aboutButton,      c.readingButton(1),
         c.readingBox(1),    c.readingButton(2), c.readingBox(2),    c.readingButton(3), c.readingBox(3),
         c.readingButton(4), c.readingBox(4),    c.readingButton(5), c.readingBox(5),    c.readingButton(6),
         c.readingBox(6)});

    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        const QString row = Digits.at(k - 1) + QLatin1Char(' ');
        c.nameBox(k)->setAccessibleName(row + QStringLiteral("品名"));
        c.priceBox(k)->setAccessibleName(row + QStringLiteral("金額"));
        c.pictureBox(k)->setAccessibleName(row + QStringLiteral("画像ファイル"));
        c.browseButton(k)->setAccessibleName(row + QStringLiteral("画像ファイルの参照"));
        // Prices are typed in half-width digits; names and paths with the input method in kana mode.
        c.priceBox(k)->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhLatinOnly);
        c.nameBox(k)->installEventFilter(this);
        connect(c.browseButton(k), &QAbstractButton::clicked, this, [this, k] { browse(k); });
        c.readingButton(k)->setAccessibleName(row + QStringLiteral("よみ"));
        c.readingBox(k)->setAccessibleName(row + QStringLiteral("よみ"));
        c.readingBox(k)->installEventFilter(this);
        showReadingTip(k);
        connect(c.readingButton(k), &QAbstractButton::clicked, this, [this, k] { openReading(k); });
        connect(c.readingBox(k), &QLineEdit::returnPressed, this, [this, k] {
            if (checkReading(k))
                m_controls.readingButton(k)->setFocus(Qt::OtherFocusReason);
        });
    }
    c.userNameBox->setAccessibleName(QStringLiteral("使用者名"));
    connect(c.userNameBox, &QLineEdit::textChanged, this, &RegistrationScreen::checkUserName);
    connect(c.confirmButton, &QAbstractButton::clicked, this, &RegistrationScreen::confirm);
    connect(c.aboutButton, &QAbstractButton::clicked, this,
            [this] { m_dialogs.infoMessage(this, texts::credits(), texts::registrationScreen::AboutTitle); });
    connect(c.childrenButton, &QAbstractButton::clicked, this, &RegistrationScreen::openChildren);
    connect(c.reportButton, &QAbstractButton::clicked, this, &RegistrationScreen::openReport);
    // The confirm button saves; the window's close button leaves what is saved as it is.
    connect(this, &Form::closeRequested, this, &RegistrationScreen::closeWithoutSaving);
}

RegistrationScreen::~RegistrationScreen()
{
    m_store.close();
}

QLineEdit* RegistrationControls::fieldBox(int field) const
{
    if (field == CatalogueRecord::UserField)
        return userNameBox;
    const int k = field / 3 + 1;
    switch (field % 3) {
    case 0:
        return nameBox(k);
    case 1:
        return priceBox(k);
    default:
        return pictureBox(k);
    }
}

void RegistrationScreen::load()
{
    setHeightTwips(4845);
    CentreOnScreen(*this);

    if (const Outcome<void> opened = m_store.open(m_shop.StartDir); !opened) {
        screens::refuse(m_dialogs, this, opened.refusal());
        return;
    }
    // The boxes show the record and then hold what is typed; confirm takes their texts as they stand.
    // Filling the user's box runs its check, as any change of it does.
    const CatalogueRecord stored = m_store.record();
    for (int field = 0; field < CatalogueRecord::FieldCount; ++field)
        m_controls.fieldBox(field)->setText(stored.fields.at(field));
    // The readings stand in a table of their own, beside the record the mapper binds.
    if (const Outcome<ProductReadings::Readings> readings = ProductReadings::read(m_store.connection());
        readings) {
        for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
            m_controls.readingBox(k)->setText(readings->at(std::size_t(k - 1)));
            showReadingTip(k);
        }
    } else {
        screens::refuse(m_dialogs, this, readings.refusal());
    }
    // A file or folder that takes no save is said now, before anything is typed in vain; the screen still
    // fills the register.
    if (const Outcome<void> writable = m_store.writable(); !writable)
        screens::refuse(m_dialogs, this, writable.refusal());
    m_loaded = boxTexts();
    m_loadedReadings = readingTexts();
}

void RegistrationScreen::showSavedOnRegister()
{
    ShopState& m = m_shop;
    screens::Register& reg = m_navigator.registerScreen();
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        const QString& name = m_loaded.name(k);
        const QString& priceText = m_loaded.price(k);
        // Nothing saved for the slot: it stays as the register's design shows it.
        if (name.isEmpty() && priceText.isEmpty() && m_loaded.picture(k).isEmpty())
            continue;
        const Outcome<Amount> price =
            PriceParse::parse(priceText.isEmpty() ? QStringLiteral("0") : priceText);
        if (!price || NameCleanup::visibleLength(name) > NameCleanup::ProductNameLimit)
            continue;
        const std::optional<Picture> picture = loadFrom(m.StartDir, m_loaded.picture(k));
        m.ItemName(k) = name;
        m.ItemPrice(k) = *price;
        m.ItemPicture(k) = picture ? m_loaded.picture(k) : QString();
        const ProductReading::ReadingCheck reading =
            ProductReading::check(m_loadedReadings.at(std::size_t(k - 1)));
        m.ItemReading(k) = reading.problem == ProductReading::Problem::None
                               ? ProductReading::spokenForm(reading.cleaned)
                               : QString();
        reg.setProduct(k, name, texts::withYen(*price),
                       picture ? picture->fittedTo(reg.pictureSize(k)) : Picture());
    }
    // The receipt is made at its first use; an empty name is nothing to write onto it.
    if (!m_loaded.user().isEmpty() &&
        NameCleanup::visibleLength(m_loaded.user()) <= NameCleanup::UserNameLimit) {
        m.UserName = m_loaded.user();
        reg.setUserName(m.UserName);
        m_navigator.receiptScreen().setUserName(m.UserName);
    }
}

bool RegistrationScreen::closeWithoutSaving()
{
    if ((boxTexts() != m_loaded || readingTexts() != m_loadedReadings) &&
        !m_dialogs.question(this, texts::registrationScreen::DiscardEdits, windowTitle()))
        return false;
    m_navigator.unload(screens::Name::Registration);
    return true;
}

bool RegistrationScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_returningFocus &&
        leavesForAnotherControl(*static_cast<QFocusEvent*>(event))) {
        for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
            if (watched == m_controls.nameBox(k))
                checkName(k);
            // The box's own よみ button closes it, checked, when it is clicked.
            if (watched == m_controls.readingBox(k) &&
                QApplication::focusWidget() != m_controls.readingButton(k))
                checkReading(k);
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
            if (watched == m_controls.readingBox(k)) {
                // The reading as it was when the box was opened, and the box closed.
                m_controls.readingBox(k)->setText(m_readingBefore);
                m_controls.readingFrame(k)->hide();
                m_controls.readingButton(k)->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return Form::eventFilter(watched, event);
}

void RegistrationScreen::checkName(int k)
{
    QLineEdit* box = m_controls.nameBox(k);
    const NameCleanup::NameCheck check = NameCleanup::checkProductName(box->text());
    if (check.cleaned != box->text())
        box->setText(check.cleaned);
    if (check.tooLong)
        refuseInBox(box, texts::registrationScreen::ProductNameTooLong);
}

void RegistrationScreen::checkUserName()
{
    // The check's own rewrites change the box again; those run no second check.
    if (m_checkingUser)
        return;
    m_checkingUser = true;
    QLineEdit* box = m_controls.userNameBox;
    const NameCleanup::NameCheck check = NameCleanup::checkUserName(box->text());
    if (check.cleaned != box->text()) {
        const int fromEnd = box->text().size() - box->cursorPosition();
        box->setText(check.cleaned);
        box->setCursorPosition(std::max<int>(0, int(check.cleaned.size()) - fromEnd));
    }
    if (check.tooLong)
        refuseInBox(box, texts::registrationScreen::UserNameTooLong);
    m_checkingUser = false;
}

// What was typed stays for the adult to mend, selected, so that typing again replaces it whole. The message
// stands beside the box. The box takes the focus back once the event at hand is done: a box being left drops
// its selection after the check has run, and a screen being opened gives its first box the focus when it
// shows. Its window is made active again too: a window manager may hand the activation to the register as the
// message closes, and the adult's next keys would then go to the register's total.
void RegistrationScreen::refuseInBox(QLineEdit* box, const QString& message)
{
    screens::refuseInput(m_dialogs, box, message);
    QMetaObject::invokeMethod(
        box,
        [this, box] {
            // Taking the focus back checks nothing: a second refused name must not take it back in turn.
            m_returningFocus = true;
            if (isVisible())
                activateWindow();
            box->setFocus(Qt::OtherFocusReason);
            m_returningFocus = false;
            box->selectAll();
        },
        Qt::QueuedConnection);
}

void RegistrationScreen::browse(int k)
{
    const std::optional<QString> file = m_dialogs.openFile(this, PictureFileFilter, PicturesFolder());
    if (file)
        m_controls.pictureBox(k)->setText(*file);
}

void RegistrationScreen::openReading(int k)
{
    QWidget* frame = m_controls.readingFrame(k);
    if (frame->isVisible()) {
        checkReading(k);
        return;
    }
    // One box open at a time; one left open is checked as leaving it would check it.
    for (int other = 1; other <= CatalogueRecord::SlotCount; ++other) {
        if (other != k && m_controls.readingFrame(other)->isVisible() && !checkReading(other))
            return;
    }
    showReadingBox(k);
    m_readingBefore = m_controls.readingBox(k)->text();
    m_controls.readingBox(k)->setFocus(Qt::OtherFocusReason);
    m_controls.readingBox(k)->selectAll();
}

void RegistrationScreen::showReadingBox(int k)
{
    // Below the button, its right edge at the button's, as wide as the picture box and its buttons.
    QWidget* frame = m_controls.readingFrame(k);
    const QPushButton* button = m_controls.readingButton(k);
    const int left = m_controls.pictureBox(k)->x();
    frame->setFixedWidth(button->geometry().right() - left + 1);
    frame->adjustSize();
    frame->move(left, button->geometry().bottom() + 2);
    frame->raise();
    frame->show();
}

bool RegistrationScreen::checkReading(int k)
{
    QLineEdit* box = m_controls.readingBox(k);
    const ProductReading::ReadingCheck check = ProductReading::check(box->text());
    if (check.problem != ProductReading::Problem::None) {
        showReadingBox(k);
        refuseInBox(box, check.problem == ProductReading::Problem::TooLong
                             ? texts::registrationScreen::ReadingTooLong
                             : texts::registrationScreen::ReadingNotKana);
        return false;
    }
    if (check.cleaned != box->text())
        box->setText(check.cleaned);
    m_controls.readingFrame(k)->hide();
    showReadingTip(k);
    return true;
}

void RegistrationScreen::showReadingTip(int k)
{
    const QString tip = texts::registrationScreen::readingTip(m_controls.readingBox(k)->text());
    m_controls.readingButton(k)->setToolTip(tip);
    m_controls.readingButton(k)->setAccessibleDescription(tip);
}

ProductReadings::Readings RegistrationScreen::readingTexts() const
{
    ProductReadings::Readings readings;
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k)
        readings.at(std::size_t(k - 1)) = m_controls.readingBox(k)->text();
    return readings;
}

CatalogueRecord RegistrationScreen::boxTexts() const
{
    CatalogueRecord record;
    for (int field = 0; field < CatalogueRecord::FieldCount; ++field)
        record.fields.at(field) = form::text(m_controls.fieldBox(field));
    return record;
}

bool RegistrationScreen::confirm()
{
    ShopState& m = m_shop;

    // Every price and picture is checked before anything is written, so a refused confirm changes nothing.
    // Each picture is kept only at the size the register shows it: six decoded photographs at full size
    // would hold megabytes until the last one is read.
    screens::Register& reg = m_navigator.registerScreen();
    std::array<Amount, CatalogueRecord::SlotCount> prices;
    std::array<Picture, CatalogueRecord::SlotCount> pictures;
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        // A name refused when its box was left stays in it: it must not be saved either.
        if (NameCleanup::visibleLength(m_controls.nameBox(k)->text()) > NameCleanup::ProductNameLimit) {
            refuseInBox(m_controls.nameBox(k), texts::registrationScreen::ProductNameTooLong);
            return false;
        }
    }
    if (NameCleanup::visibleLength(m_controls.userNameBox->text()) > NameCleanup::UserNameLimit) {
        refuseInBox(m_controls.userNameBox, texts::registrationScreen::UserNameTooLong);
        return false;
    }
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        if (!checkReading(k))
            return false;
    }
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        const QString priceText =
            m_controls.priceBox(k)->text().isEmpty() ? QStringLiteral("0") : m_controls.priceBox(k)->text();
        const Outcome<Amount> price = PriceParse::parse(priceText);
        if (!price) {
            refuseInBox(m_controls.priceBox(k),
                        texts::registrationScreen::priceRefused(Digits.at(k - 1), price.refusal().message));
            return false;
        }
        prices.at(k - 1) = *price;

        const std::optional<Picture> picture = loadFrom(m.StartDir, m_controls.pictureBox(k)->text());
        if (!picture ||
            !ShopPictures::isComplete(
                QDir(m.StartDir).filePath(QDir::fromNativeSeparators(m_controls.pictureBox(k)->text())))) {
            refuseInBox(m_controls.pictureBox(k), texts::registrationScreen::pictureUnreadable(
                                                      Digits.at(k - 1), m_controls.pictureBox(k)->text()));
            return false;
        }
        pictures.at(k - 1) = picture->fittedTo(reg.pictureSize(k));
    }

    // The last step that may refuse: a copy that fails takes back those made before it.
    ShopPictures kept(m.StartDir.absolutePath());
    std::array<QString, CatalogueRecord::SlotCount> picturePaths;
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        const Outcome<QString> path = kept.keep(m_controls.pictureBox(k)->text());
        if (!path) {
            kept.undo();
            refuseInBox(m_controls.pictureBox(k), texts::registrationScreen::pictureNotCopied(
                                                      Digits.at(k - 1), path.refusal().message));
            return false;
        }
        picturePaths.at(k - 1) = *path;
    }

    // The record takes exactly the texts of the 19 boxes as they are shown once the register is filled: an
    // empty price as 0, each picture by its name in the shop folder.
    CatalogueRecord record = boxTexts();
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        if (record.price(k).isEmpty())
            record.price(k) = QStringLiteral("0");
        record.picture(k) = picturePaths.at(k - 1);
    }
    // A file that could not be opened at load is tried again: another program may have let go of it.
    Outcome<void> saved =
        m_store.isOpen() ? Outcome<void>() : m_store.open(m.StartDir, CatalogueStore::Step::Save);
    if (saved)
        saved = m_store.save(record);
    // The readings after the record, in a transaction of their own: a refusal of them leaves the record
    // saved and is said as the record's would be.
    const ProductReadings::Readings readings = readingTexts();
    Outcome<void> readingsSaved;
    if (saved)
        readingsSaved = ProductReadings::save(m_store.connection(), readings);
    // Held by another program, the file will take the record once it is let go of: nothing is written and
    // the boxes keep what was typed for the adult to confirm again.
    if (!saved && saved.refusal().kind == Refusal::Kind::CatalogueLocked) {
        kept.undo();
        Refusal held = saved.refusal();
        held.message += u'\n' + texts::registrationScreen::CatalogueHeld;
        screens::refuse(m_dialogs, this, held);
        return false;
    }

    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        m.ItemName(k) = m_controls.nameBox(k)->text();
        if (m_controls.priceBox(k)->text().isEmpty())
            m_controls.priceBox(k)->setText(QStringLiteral("0"));
        m.ItemPrice(k) = prices.at(k - 1);
        // The record keeps the picture by its name in the shop folder.
        if (m_controls.pictureBox(k)->text() != picturePaths.at(k - 1))
            m_controls.pictureBox(k)->setText(picturePaths.at(k - 1));
        m.ItemPicture(k) = picturePaths.at(k - 1);
        m.ItemReading(k) = ProductReading::spokenForm(readings.at(std::size_t(k - 1)));
        reg.setProduct(k, m.ItemName(k), texts::withYen(m.ItemPrice(k)), pictures.at(k - 1));
    }
    m.UserName = m_controls.userNameBox->text();
    reg.setUserName(m.UserName);
    m_navigator.receiptScreen().setUserName(m.UserName);

    if (!saved)
        screens::refuse(m_dialogs, this, saved.refusal());
    else if (!readingsSaved)
        screens::refuse(m_dialogs, this, readingsSaved.refusal());

    // Copies that an earlier confirm made and no catalogue names any more (it was killed before its commit,
    // or a picture was changed) go, once the table tells which pictures it holds; the ones this confirm
    // keeps stay whether or not the save went through, for the register shows them.
    if (std::optional<QStringList> used = m_store.storedPictures()) {
        for (const QString& path : picturePaths)
            used->append(path);
        kept.removeUnused(*used);
    }
    m_store.close();

    m_navigator.unload(screens::Name::Registration);
    return true;
}

// The adult's screens open beside this one, modeless: the adult may keep the report open while she sets up
// the shop. A second press brings the open one forward.
void RegistrationScreen::openChildren()
{
    if (!m_children) {
        m_children = new ChildrenScreen(m_shop.StartDir, m_dialogs, this);
        m_children->setWindowFlag(Qt::Window);
        m_children->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_children->show();
    m_children->raise();
    m_children->activateWindow();
}

void RegistrationScreen::openReport()
{
    if (!m_report) {
        m_report = new ReportScreen(m_shop.StartDir, m_dialogs, this);
        m_report->setWindowFlag(Qt::Window);
        m_report->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_report->show();
    m_report->raise();
    m_report->activateWindow();
}
