#include "registration_screen.h"

#include "dialogs.h"
#include "module1.h"
#include "name_cleanup.h"
#include "price_parse.h"
#include "screens.h"

#include <QDataWidgetMapper>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSqlTableModel>
#include <QStyledItemDelegate>

using namespace form;

namespace {

constexpr Font Heading = {Gothic, 12};
constexpr const char* NameTip = "品名を入力してください。";
constexpr const char* PriceTip = "金額を入力してください。";

// clang-format off
constexpr Control Controls[] = {
    {.name = "Label3", .kind = Kind::Label, .caption = "商品の登録", .left = -120, .top = 120, .width = 4935, .height = 375, .font = {PGothic, 20.25}, .flags = AlignCentre},
    {.name = "Label1", .kind = Kind::Label, .caption = "品名", .left = 840, .top = 600, .width = 615, .height = 255, .font = Heading},
    {.name = "Label2", .kind = Kind::Label, .caption = "金額", .left = 2880, .top = 600, .width = 615, .height = 255, .font = Heading},
    {.name = "Label4", .kind = Kind::Label, .caption = "画像ファイル", .left = 4320, .top = 600, .width = 1695, .height = 255, .font = Heading},
    {.name = "Label5", .kind = Kind::Label, .caption = "１", .left = 240, .top = 960, .width = 375, .height = 255, .font = Heading},
    {.name = "Text1", .kind = Kind::TextBox, .left = 840, .top = 960, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "Text2", .kind = Kind::TextBox, .left = 2760, .top = 960, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "Text3", .kind = Kind::TextBox, .left = 3960, .top = 960, .width = 3255, .height = 270},
    {.name = "Command3", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 960, .width = 615, .height = 270},
    {.name = "Label6", .kind = Kind::Label, .caption = "２", .left = 240, .top = 1440, .width = 375, .height = 255, .font = Heading},
    {.name = "Text4", .kind = Kind::TextBox, .left = 840, .top = 1440, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "Text5", .kind = Kind::TextBox, .left = 2760, .top = 1440, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "Text6", .kind = Kind::TextBox, .left = 3960, .top = 1440, .width = 3255, .height = 270},
    {.name = "Command1", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 1440, .width = 615, .height = 270},
    {.name = "Label7", .kind = Kind::Label, .caption = "３", .left = 240, .top = 1920, .width = 375, .height = 255, .font = Heading},
    {.name = "Text7", .kind = Kind::TextBox, .left = 840, .top = 1920, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "Text8", .kind = Kind::TextBox, .left = 2760, .top = 1920, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "Text9", .kind = Kind::TextBox, .left = 3960, .top = 1920, .width = 3255, .height = 270},
    {.name = "Command4", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 1920, .width = 615, .height = 270},
    {.name = "Label8", .kind = Kind::Label, .caption = "４", .left = 240, .top = 2400, .width = 375, .height = 255, .font = Heading},
    {.name = "Text10", .kind = Kind::TextBox, .left = 840, .top = 2400, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "Text11", .kind = Kind::TextBox, .left = 2760, .top = 2400, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "Text12", .kind = Kind::TextBox, .left = 3960, .top = 2400, .width = 3255, .height = 270},
    {.name = "Command5", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 2400, .width = 615, .height = 270},
    {.name = "Label9", .kind = Kind::Label, .caption = "５", .left = 240, .top = 2880, .width = 375, .height = 255, .font = Heading},
    {.name = "Text13", .kind = Kind::TextBox, .left = 840, .top = 2880, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "Text14", .kind = Kind::TextBox, .left = 2760, .top = 2880, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "Text15", .kind = Kind::TextBox, .left = 3960, .top = 2880, .width = 3255, .height = 270},
    {.name = "Command6", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 2880, .width = 615, .height = 270},
    {.name = "Label10", .kind = Kind::Label, .caption = "６", .left = 240, .top = 3360, .width = 375, .height = 255, .font = Heading},
    {.name = "Text16", .kind = Kind::TextBox, .left = 840, .top = 3360, .width = 1575, .height = 270, .tooltip = NameTip},
    {.name = "Text17", .kind = Kind::TextBox, .left = 2760, .top = 3360, .width = 855, .height = 270, .tooltip = PriceTip},
    {.name = "Text18", .kind = Kind::TextBox, .left = 3960, .top = 3360, .width = 3255, .height = 270},
    {.name = "Command7", .kind = Kind::Button, .caption = "参照", .left = 7320, .top = 3360, .width = 615, .height = 270},
    {.name = "Label11", .kind = Kind::Label, .caption = "使用者名", .left = 240, .top = 3840, .width = 1095, .height = 255, .font = Heading},
    {.name = "Text19", .kind = Kind::TextBox, .left = 1440, .top = 3840, .width = 2535, .height = 270},
    {.name = "Command2", .kind = Kind::Button, .caption = "これでよし", .left = 6000, .top = 3720, .width = 1815, .height = 495, .font = {Gothic, 11.25}},
};
// clang-format on

constexpr const char* BrowseButton[] = {"Command3", "Command1", "Command4",
                                        "Command5", "Command6", "Command7"};
const QString Digits = QStringLiteral("１２３４５６");
const QString PictureFilter = QStringLiteral("JPEG(*.jpg)|*.jpg|BMP(*.bmp)|*.bmp");

const char* boxName(int field)
{
    static const QByteArray names[] = {"Text1",  "Text2",  "Text3",  "Text4",  "Text5",  "Text6",  "Text7",
                                       "Text8",  "Text9",  "Text10", "Text11", "Text12", "Text13", "Text14",
                                       "Text15", "Text16", "Text17", "Text18", "Text19"};
    return names[field].constData();
}

// The picture path as the register loads it: a relative path is taken from the start directory.
std::optional<Picture> loadFrom(const QString& startDir, const QString& path)
{
    if (path.isEmpty())
        return Picture();
    return LoadPicture(QDir(startDir).filePath(QDir::fromNativeSeparators(path)));
}

// The mapper's own delegate watches the boxes' keys and focus: Escape puts the stored value back over what
// was typed, Tab moves the focus itself, and a window that stops being active has its focus pulled off the
// box. The boxes only show the record; confirm takes their texts as they stand. So this delegate leaves every
// key and every focus change to the boxes themselves.
class BoxDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject*, QEvent*) override { return false; }
};

// The focus leaves a box for another control of the screen, rather than the window stopping being active
// (the register or another program clicked) or a menu opening over the box.
bool leavesForAnotherControl(const QFocusEvent& event)
{
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

} // namespace

RegistrationScreen::RegistrationScreen()
    : Form(QStringLiteral("frmList"), QStringLiteral("商品の登録"), 8415, 4335, Frame::Fixed)
{
    QFont font(QString::fromUtf8(Gothic));
    font.setPointSizeF(9);
    setFont(font);
    build(Controls,
          {"Text1",  "Text2",  "Text3",  "Command2", "Command3", "Text4",    "Text5",    "Text6",  "Command1",
           "Text7",  "Text8",  "Text9",  "Text10",   "Text11",   "Text12",   "Text13",   "Text14", "Text15",
           "Text16", "Text17", "Text18", "Command4", "Command5", "Command6", "Command7", "Text19"});

    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        const QString row = Digits.at(k - 1) + QLatin1Char(' ');
        nameBox(k)->setAccessibleName(row + QStringLiteral("品名"));
        priceBox(k)->setAccessibleName(row + QStringLiteral("金額"));
        pictureBox(k)->setAccessibleName(row + QStringLiteral("画像ファイル"));
        button(BrowseButton[k - 1])->setAccessibleName(row + QStringLiteral("画像ファイルの参照"));
        // Prices are typed in half-width digits; names and paths with the input method in kana mode.
        priceBox(k)->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhLatinOnly);
        nameBox(k)->installEventFilter(this);
        connect(button(BrowseButton[k - 1]), &QAbstractButton::clicked, this, [this, k] { browse(k); });
    }
    userBox()->setAccessibleName(QStringLiteral("使用者名"));
    connect(userBox(), &QLineEdit::textChanged, this, &RegistrationScreen::checkUserName);
    connect(button("Command2"), &QAbstractButton::clicked, this, &RegistrationScreen::confirm);
    // The confirm button is the way out; a close request of the window manager is ignored.
}

RegistrationScreen::~RegistrationScreen()
{
    delete m_mapper;
    m_store.close();
}

QLineEdit* RegistrationScreen::nameBox(int k) const
{
    return control<QLineEdit>(boxName(CatalogueRecord::nameField(k)));
}

QLineEdit* RegistrationScreen::priceBox(int k) const
{
    return control<QLineEdit>(boxName(CatalogueRecord::priceField(k)));
}

QLineEdit* RegistrationScreen::pictureBox(int k) const
{
    return control<QLineEdit>(boxName(CatalogueRecord::pictureField(k)));
}

QLineEdit* RegistrationScreen::userBox() const
{
    return control<QLineEdit>("Text19");
}

void RegistrationScreen::load()
{
    Module1::global().StartDir = CurrentDirectory::read();
    setHeightTwips(4845);
    CentreOnScreen(*this);

    if (const std::optional<CatalogueError> error = m_store.open()) {
        Dialogs::current().stopMessage(this, error->message(), CatalogueError::Title);
        return;
    }
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_mapper->setItemDelegate(new BoxDelegate(m_mapper));
    m_mapper->setModel(m_store.model());
    for (int field = 0; field < CatalogueRecord::FieldCount; ++field)
        m_mapper->addMapping(control(boxName(field)), m_store.column(field));
    // Filling the user's box runs its check, as any change of it does.
    m_mapper->toFirst();
}

bool RegistrationScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && leavesForAnotherControl(*static_cast<QFocusEvent*>(event))) {
        for (int k = 1; k <= CatalogueRecord::SlotCount; ++k)
            if (watched == nameBox(k))
                checkName(k);
    }
    return Form::eventFilter(watched, event);
}

void RegistrationScreen::checkName(int k)
{
    QLineEdit* box = nameBox(k);
    const NameCleanup::NameCheck check = NameCleanup::checkProductName(box->text());
    if (check.cleaned != box->text())
        box->setText(check.cleaned);
    if (check.tooLong) {
        Dialogs::current().stopMessage(this, NameCleanup::ProductNameTooLong, NameCleanup::InputErrorTitle);
        box->clear();
    }
}

void RegistrationScreen::checkUserName()
{
    // The check's own rewrites change the box again; those run no second check.
    if (m_checkingUser)
        return;
    m_checkingUser = true;
    QLineEdit* box = userBox();
    const NameCleanup::NameCheck check = NameCleanup::checkUserName(box->text());
    if (check.cleaned != box->text()) {
        const int fromEnd = box->text().size() - box->cursorPosition();
        box->setText(check.cleaned);
        box->setCursorPosition(std::max<int>(0, int(check.cleaned.size()) - fromEnd));
    }
    if (check.tooLong) {
        Dialogs::current().stopMessage(this, NameCleanup::UserNameTooLong, NameCleanup::InputErrorTitle);
        box->clear();
    }
    m_checkingUser = false;
}

void RegistrationScreen::browse(int k)
{
    const std::optional<QString> file = Dialogs::current().openFile(this, PictureFilter);
    if (file)
        pictureBox(k)->setText(*file);
}

CatalogueRecord RegistrationScreen::boxTexts() const
{
    CatalogueRecord record;
    for (int field = 0; field < CatalogueRecord::FieldCount; ++field)
        record.fields.at(field) = form::text(control(boxName(field)));
    return record;
}

bool RegistrationScreen::confirm()
{
    Module1& m = Module1::global();
    const QString error = NameCleanup::InputErrorTitle;

    // Every price and picture is checked before anything is written, so a refused confirm changes nothing.
    std::array<Amount, CatalogueRecord::SlotCount> prices;
    std::array<Picture, CatalogueRecord::SlotCount> pictures;
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        const QString priceText = priceBox(k)->text().isEmpty() ? QStringLiteral("0") : priceBox(k)->text();
        const PriceParse::Result price = PriceParse::parse(priceText);
        if (!price) {
            Dialogs::current().stopMessage(this,
                                           QStringLiteral("%1ばんの 金額: %2")
                                               .arg(Digits.at(k - 1), PriceParse::problemText(price.problem)),
                                           error);
            priceBox(k)->setFocus();
            return false;
        }
        prices.at(k - 1) = *price.amount;

        const std::optional<Picture> picture = loadFrom(m.StartDir, pictureBox(k)->text());
        if (!picture) {
            Dialogs::current().stopMessage(this,
                                           QStringLiteral("%1ばんの 画像ファイルを 読み込めません。\n%2")
                                               .arg(Digits.at(k - 1), pictureBox(k)->text()),
                                           error);
            pictureBox(k)->setFocus();
            return false;
        }
        pictures.at(k - 1) = *picture;
    }

    CurrentDirectory::set(m.StartDir);
    screens::Register& reg = screens::registry().moruka();
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        m.ItemName(k) = nameBox(k)->text();
        if (priceBox(k)->text().isEmpty())
            priceBox(k)->setText(QStringLiteral("0"));
        m.ItemPrice(k) = prices.at(k - 1);
        m.ItemPicture(k) = pictureBox(k)->text();
        reg.setProduct(k, m.ItemName(k), m.ItemPrice(k).spaced() + QStringLiteral("円"), pictures.at(k - 1));
    }
    const QString user = userBox()->text();
    reg.setUserName(user);
    screens::registry().insatu().setUserName(user);

    // The record takes exactly the texts of the 19 boxes.
    const CatalogueRecord record = boxTexts();
    delete std::exchange(m_mapper, nullptr);
    std::optional<CatalogueError> saveError;
    if (m_store.isOpen())
        saveError = m_store.saveAndClose(record);
    else
        saveError = CatalogueError{CatalogueError::Step::Save,
                                   CatalogueError::Kind::NotOpen,
                                   QDir(m.StartDir).filePath(CatalogueStore::FileName),
                                   {}};
    if (saveError)
        Dialogs::current().stopMessage(this, saveError->message(), CatalogueError::Title);

    screens::registry().unload(screens::Name::frmList);
    return true;
}
