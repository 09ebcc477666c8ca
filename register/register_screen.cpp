#include "register_screen.h"

#include "catalogue_store.h"
#include "character.h"
#include "child_chooser.h"
#include "customer_lesson.h"
#include "dialogs.h"
#include "lesson_levels.h"
#include "lessons.h"
#include "sale_tally.h"
#include "scroll_together.h"
#include "shop_state.h"
#include "text_fit.h"
#include "texts.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

using namespace form;

namespace {

// Colours are written 0xRRGGBB, red in the highest byte: Orange is red 255, green 128, blue 0.
constexpr int Blue = 0x0000FF;
constexpr int Green = 0x008000;
constexpr int Orange = 0xFF8000;
constexpr int Black = 0x000000;
constexpr int ProductFace = 0xFFFFC0;

// Shared by the rows of all six slots, so that a change here reaches each slot and they keep
// looking alike.
constexpr Font PriceFont = {PGothic, 18, Italic};
constexpr Font ProductFont = {PGothic, 20.25};

// clang-format off
constexpr Control Controls[] = {
    {.name = "totalPanel", .kind = Kind::Shape, .left = 11160, .top = 480, .width = 3615, .height = 1935, .fore = 0x808080, .back = Black, .flags = Filled, .borderWidth = 3},
    {.name = "totalPanelFoot", .kind = Kind::Shape, .left = 12000, .top = 2400, .width = 2055, .height = 375, .back = 0x808080, .flags = Filled, .borderWidth = 0},
    {.name = "listsFrame", .kind = Kind::Shape, .left = 11385, .top = 3945, .width = 3285, .height = 3660, .flags = InsideBorder},
    {.name = "shopSign", .kind = Kind::Label, .caption = "ピポラ", .left = 6360, .top = 1440, .width = 4695, .height = 735, .font = {PGothic, 27.75, Bold | Italic}, .fore = Blue},
    {.name = "userNameBanner", .kind = Kind::Label, .left = 1200, .top = 600, .width = 8295, .height = 735, .font = {PGothic, 36, Bold | Italic}, .fore = Blue, .flags = AlignCentre},
    {.name = "slotPicture1", .kind = Kind::Image, .left = 240, .top = 2640, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "slotPicture2", .kind = Kind::Image, .left = 3720, .top = 2640, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "slotPicture3", .kind = Kind::Image, .left = 7200, .top = 2640, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "slotPicture4", .kind = Kind::Image, .left = 240, .top = 6840, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "slotPicture5", .kind = Kind::Image, .left = 3720, .top = 6840, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "slotPicture6", .kind = Kind::Image, .left = 7200, .top = 6840, .width = 3195, .height = 2400, .flags = Clickable},
    {.name = "slotPrice1", .kind = Kind::Label, .left = 840, .top = 5040, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "slotPrice2", .kind = Kind::Label, .left = 4320, .top = 5040, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "slotPrice3", .kind = Kind::Label, .left = 7800, .top = 5040, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "slotPrice4", .kind = Kind::Label, .left = 840, .top = 9240, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "slotPrice5", .kind = Kind::Label, .left = 4320, .top = 9240, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "slotPrice6", .kind = Kind::Label, .left = 7800, .top = 9240, .width = 1935, .height = 375, .font = PriceFont, .fore = Green, .flags = AlignCentre},
    {.name = "slotButton1", .kind = Kind::Button, .left = 240, .top = 5400, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "slotButton2", .kind = Kind::Button, .left = 3720, .top = 5400, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "slotButton3", .kind = Kind::Button, .left = 7200, .top = 5400, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "slotButton4", .kind = Kind::Button, .left = 240, .top = 9600, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "slotButton5", .kind = Kind::Button, .left = 3720, .top = 9600, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "slotButton6", .kind = Kind::Button, .left = 7200, .top = 9600, .width = 3200, .height = 735, .font = ProductFont, .back = ProductFace, .flags = Graphical},
    {.name = "totalHeading", .kind = Kind::Label, .caption = "ごうけい", .left = 11400, .top = 720, .width = 1215, .height = 375, .font = {PGothic, 15.75, Bold}, .fore = Orange, .back = Black, .flags = SingleBorder | AlignCentre | NeverCovered},
    {.name = "totalDisplay", .kind = Kind::TextBox, .caption = "0", .left = 11520, .top = 1200, .width = 2415, .height = 945, .font = {Gothic, 45, Bold}, .fore = Orange, .back = Black, .flags = AlignRight | NeverCovered},
    {.name = "totalYen", .kind = Kind::Label, .caption = "円", .left = 13995, .top = 1440, .width = 615, .height = 615, .font = {PGothic, 27.75, Bold}, .fore = Orange, .back = Black, .flags = NeverCovered},
    {.name = "listsHeading", .kind = Kind::Label, .caption = "おかいあげ品", .left = 11400, .top = 3360, .width = 2055, .height = 375, .font = {PGothic, 15.75, Bold}, .back = 0x80FF80, .flags = SingleBorder | AlignCentre},
    {.name = "namesList", .kind = Kind::TextBox, .left = 11400, .top = 3960, .width = 2415, .height = 3615, .font = {Gothic, 12, Bold}, .back = 0xFFFFFF, .flags = NoBorder | MultiLine},
    {.name = "pricesList", .kind = Kind::TextBox, .left = 13800, .top = 3960, .width = 855, .height = 3615, .font = {Gothic, 12, Bold}, .flags = NoBorder | MultiLine | AlignRight},
    {.name = "resetButton", .kind = Kind::Button, .caption = "リセット", .left = 11520, .top = 8160, .width = 1425, .height = 855, .font = {PGothic, 14.25, Bold}},
    {.name = "backButton", .kind = Kind::Button, .caption = "もどる", .left = 13200, .top = 8160, .width = 1425, .height = 855, .font = {PGothic, 14.25, Bold}},
    // Not of the design: who is playing, in the free strip under the shop's sign, clear of the character and
    // of the places its balloon takes beside it.
    {.name = "childButton", .kind = Kind::Button, .left = 6480, .top = 2205, .width = 3915, .height = 405, .font = {PGothic, 12, Bold}},
    // The stickers that choose who plays with one press, each with the child's name under it, in the free
    // band under the user's banner and left of the shop's sign, below the character's corner.
    {.name = "childSticker1", .kind = Kind::Button, .left = 1200, .top = 1395, .width = 960, .height = 855, .flags = Hidden},
    {.name = "childSticker2", .kind = Kind::Button, .left = 2220, .top = 1395, .width = 960, .height = 855, .flags = Hidden},
    {.name = "childSticker3", .kind = Kind::Button, .left = 3240, .top = 1395, .width = 960, .height = 855, .flags = Hidden},
    {.name = "childSticker4", .kind = Kind::Button, .left = 4260, .top = 1395, .width = 960, .height = 855, .flags = Hidden},
    {.name = "childSticker5", .kind = Kind::Button, .left = 5280, .top = 1395, .width = 960, .height = 855, .flags = Hidden},
    {.name = "childName1", .kind = Kind::Label, .left = 1170, .top = 2265, .width = 1020, .height = 330, .font = {PGothic, 10.5, Bold}, .flags = AlignCentre | Hidden},
    {.name = "childName2", .kind = Kind::Label, .left = 2190, .top = 2265, .width = 1020, .height = 330, .font = {PGothic, 10.5, Bold}, .flags = AlignCentre | Hidden},
    {.name = "childName3", .kind = Kind::Label, .left = 3210, .top = 2265, .width = 1020, .height = 330, .font = {PGothic, 10.5, Bold}, .flags = AlignCentre | Hidden},
    {.name = "childName4", .kind = Kind::Label, .left = 4230, .top = 2265, .width = 1020, .height = 330, .font = {PGothic, 10.5, Bold}, .flags = AlignCentre | Hidden},
    {.name = "childName5", .kind = Kind::Label, .left = 5250, .top = 2265, .width = 1020, .height = 330, .font = {PGothic, 10.5, Bold}, .flags = AlignCentre | Hidden},
    {.name = "checkoutButton", .kind = Kind::Button, .caption = "かいけい", .left = 11520, .top = 9360, .width = 3135, .height = 975, .font = {PGothic, 20.25, Bold}, .back = 0xFFFF80, .flags = Graphical},
};
// clang-format on

} // namespace

RegisterScreen::RegisterScreen(ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs,
                               Agent::Factory characters)
    : Form(QStringLiteral("register"), QStringLiteral("ピポラ"), 15120, 10650, Frame::Sizable), m_shop(shop),
      m_navigator(navigator), m_dialogs(dialogs), m_characters(std::move(characters)),
      m_random(std::make_unique<Lessons::SeededRandom>(QRandomGenerator::global()->generate()))
{
    const Widgets built = build(Controls);
    RegisterControls& c = m_controls;
    c.slotButtons = built.at<QPushButton>(rows<6>(Controls, "slotButton"));
    c.slotPictures = built.at<PictureBox>(rows<6>(Controls, "slotPicture"));
    c.slotPrices = built.at<QLabel>(rows<6>(Controls, "slotPrice"));
    c.userNameBanner = built.at<QLabel>(row(Controls, "userNameBanner"));
    c.totalDisplay = built.at<QLineEdit>(row(Controls, "totalDisplay"));
    c.namesList = built.at<MultiLineBox>(row(Controls, "namesList"));
    c.pricesList = built.at<MultiLineBox>(row(Controls, "pricesList"));
    c.resetButton = built.at<QPushButton>(row(Controls, "resetButton"));
    c.backButton = built.at<QPushButton>(row(Controls, "backButton"));
    c.checkoutButton = built.at<QPushButton>(row(Controls, "checkoutButton"));
    c.childButton = built.at<QPushButton>(row(Controls, "childButton"));
    c.childStickers = built.at<QPushButton>(rows<ChildStickerCount>(Controls, "childSticker"));
    c.childNames = built.at<QLabel>(rows<ChildStickerCount>(Controls, "childName"));
    c.inSight = {built.at<QWidget>(row(Controls, "shopSign")),
                 built.at<QWidget>(row(Controls, "userNameBanner")),
                 built.at<QWidget>(row(Controls, "totalHeading")),
                 built.at<QWidget>(row(Controls, "totalDisplay")),
                 built.at<QWidget>(row(Controls, "totalYen")),
                 built.at<QWidget>(row(Controls, "listsHeading")),
                 built.at<QWidget>(row(Controls, "namesList")),
                 built.at<QWidget>(row(Controls, "pricesList")),
                 built.at<QWidget>(row(Controls, "resetButton")),
                 built.at<QWidget>(row(Controls, "backButton")),
                 built.at<QWidget>(row(Controls, "checkoutButton")),
                 c.childButton};
    for (int k = 1; k <= ShopState::SlotCount; ++k)
        c.inSight << c.slotPicture(k) << c.slotPrice(k) << c.slotButton(k);
    for (std::size_t k = 0; k < ChildStickerCount; ++k)
        c.inSight << c.childStickers.at(k) << c.childNames.at(k);
    setFocusOrder({c.totalDisplay, c.namesList, c.resetButton, c.backButton, c.checkoutButton,
                   c.slotButton(1), c.slotButton(2), c.slotButton(3), c.slotButton(4), c.slotButton(5),
                   c.slotButton(6), c.pricesList});

    c.totalDisplay->setAccessibleName(QStringLiteral("ごうけい"));
    c.namesList->setAccessibleName(QStringLiteral("おかいあげ品 なまえ"));
    c.pricesList->setAccessibleName(QStringLiteral("おかいあげ品 ねだん"));
    TextFit::keep(c.totalDisplay);
    // A price line too wide for its box shrinks both lists alike, so names and prices stay level.
    TextFit::keep(c.pricesList, {c.namesList});
    // The names and the prices are one list shown in two boxes.
    scrollTogether({c.namesList, c.pricesList});

    for (int k = 1; k <= ShopState::SlotCount; ++k) {
        connect(c.slotButton(k), &QAbstractButton::clicked, this, [this, k] { addProduct(k); });
        connect(c.slotPicture(k), &PictureBox::clicked, this, [this, k] { addProduct(k); });
    }
    // The lists are the child's to type into: what she types is the sale's lists from now on.
    for (MultiLineBox* list : {c.namesList, c.pricesList})
        connect(list, &QPlainTextEdit::textChanged, this, &RegisterScreen::typed);
    connect(c.backButton, &QAbstractButton::clicked, this, &RegisterScreen::stepBack);
    connect(c.resetButton, &QAbstractButton::clicked, this, &RegisterScreen::reset);
    connect(c.checkoutButton, &QAbstractButton::clicked, this, &RegisterScreen::checkout);
    c.childChooser = new ChildChooser(
        c.childButton, QList<QPushButton*>(c.childStickers.begin(), c.childStickers.end()),
        QList<QLabel*>(c.childNames.begin(), c.childNames.end()), m_shop.StartDir, m_dialogs);
    // Each child has lesson levels of her own: another child chosen brings hers to the menu and the lessons.
    connect(c.childChooser, &ChildChooser::chosenChanged, this, &RegisterScreen::readLessonLevels);

    c.settingsCommand = addMenuCommand("settingsCommand", QStringLiteral("設定(&S)"));
    c.practiceMenu = addMenuCommand("practiceMenu", texts::registerScreen::PracticeMenu);
    auto* practice = new QMenu(this);
    practice->setObjectName(QStringLiteral("practiceMenuItems"));
    practice->setTitle(c.practiceMenu->text());
    c.countChangeCommand = practice->addAction(texts::registerScreen::CountChangeCommand);
    c.countChangeCommand->setObjectName(QStringLiteral("countChangeCommand"));
    c.countChangeCommand->setCheckable(true);
    c.customerCommand = practice->addAction(texts::registerScreen::CustomerCommand);
    c.customerCommand->setObjectName(QStringLiteral("customerCommand"));
    c.customerCommand->setCheckable(true);
    c.payingCommand = practice->addAction(texts::registerScreen::PayingCommand);
    c.payingCommand->setObjectName(QStringLiteral("payingCommand"));
    practice->addSection(texts::registerScreen::LevelSection);
    const QString lessonNames[] = {texts::registerScreen::CountChangeCommand,
                                   texts::registerScreen::CustomerCommand,
                                   texts::registerScreen::PayingCommand};
    const int levelCount = int(Lessons::Levels().size());
    for (int lesson = 0; lesson < 3; ++lesson) {
        auto* levels = new QMenu(practice);
        levels->setObjectName(QStringLiteral("levelMenu%1").arg(lesson + 1));
        auto* group = new QActionGroup(levels);
        for (int level = 1; level <= levelCount; ++level) {
            QAction* command = levels->addAction(texts::lessons::levelName(level));
            command->setCheckable(true);
            group->addAction(command);
            connect(command, &QAction::triggered, this,
                    [this, lesson, level] { setLessonLevel(lesson, level); });
            c.levelCommands.at(std::size_t(lesson)).append(command);
        }
        levels->setTitle(texts::registerScreen::levelMenu(lessonNames[lesson], 1));
        levels->menuAction()->setObjectName(QStringLiteral("levelMenuCommand%1").arg(lesson + 1));
        practice->addMenu(levels);
        c.levelMenus.at(std::size_t(lesson)) = levels;
    }
    // The paying lesson moves its level as the child plays: the menu shows the shop's levels as they are now.
    connect(practice, &QMenu::aboutToShow, this, &RegisterScreen::showLessons);
    c.practiceMenu->setMenu(practice);
    c.endCommand = addMenuCommand("endCommand", QStringLiteral("終了(&E)"));
    connect(c.settingsCommand, &QAction::triggered, this,
            [this] { m_navigator.show(screens::Name::Registration); });
    connect(c.countChangeCommand, &QAction::triggered, this, &RegisterScreen::setCountChange);
    connect(c.customerCommand, &QAction::triggered, this, &RegisterScreen::setCustomerComes);
    connect(c.payingCommand, &QAction::triggered, this, [this] { m_navigator.show(screens::Name::Paying); });
    connect(c.endCommand, &QAction::triggered, this, [this] { m_navigator.end(); });
    // Closing the register's window ends the program, as its menu does.
    connect(this, &Form::closeRequested, this, [this] { m_navigator.end(); });
}

RegisterScreen::~RegisterScreen() = default;

void RegisterScreen::load()
{
    // A register opening anew starts from an empty sale (nothing to step back to), as its design shows one.
    SaleTally::ClearSale(m_shop);
    CentreOnScreen(*this);
    m_navigator.show(screens::Name::Register);
    m_navigator.show(screens::Name::Registration);

    // The shop's practice choice is read from the shop folder's own file. A file the store cannot read is the
    // registration screen's to report; practice stays off then.
    const Outcome<PracticeSettings::LessonSettings> lessons = PracticeSettings::lessons(m_shop.StartDir);
    const PracticeSettings::LessonSettings settings = lessons ? *lessons : PracticeSettings::LessonSettings();
    m_shop.CountChange = settings.countChange;
    // One practice at a time: a file that says both keeps the counting, as it did before customers came.
    m_shop.CustomerComes = settings.customer && !settings.countChange;
    // The guest's levels are the shop's, read just now: the file is not opened again for them.
    const qint64 child = m_controls.childChooser->chosen();
    if (child == Records::Guest && lessons)
        showLessonLevels(child, LessonLevels::Levels(settings.levels));
    else
        readLessonLevels(child);

    m_agent = m_characters(objectName());
    m_agent->standBeside(this, m_controls.inSight);
    m_agent->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    m_character = m_agent->Item(Agent::ShopCharacterId);
    if (m_character)
        m_character->setTTSModeID(Agent::JapaneseSpeechMode);
    // The first customer comes once the start-up has put the saved products on the register, from the event
    // loop: it asks for what the shop sells.
    if (m_shop.CustomerComes)
        QTimer::singleShot(0, this, [this] {
            if (m_shop.CustomerComes && !m_shop.Customer)
                customerArrives();
        });
}

void RegisterScreen::setProduct(int k, const QString& name, const QString& priceCaption,
                                const Picture& picture)
{
    setText(m_controls.slotButton(k), name);
    m_priceCaptions.at(std::size_t(k - 1)) = priceCaption;
    showPrices();
    PictureBox* img = m_controls.slotPicture(k);
    img->setPicture(picture);
    img->setAccessibleName(name);
}

QSize RegisterScreen::pictureSize(int k) const
{
    return m_controls.slotPicture(k)->fitSize();
}

void RegisterScreen::setUserName(const QString& name)
{
    setText(m_controls.userNameBanner, name);
}

void RegisterScreen::clearSale()
{
    // EmptySale() is given no shop state, so this empties what is shown and leaves m_shop alone,
    // unlike reset(), which hands m_shop over.
    showTally(SaleTally::EmptySale());
}

void RegisterScreen::announce(const QString& words, const QString& spoken)
{
    if (!m_character)
        return;
    // Five pixels right of the window's left edge and 56 below its top, wherever the window stands now.
    const QPoint corner = besideTwips(75, 840);
    m_character->MoveTo(corner.x(), corner.y());
    m_character->Show();
    if (spoken.isEmpty())
        m_character->Speak(words);
    else
        m_character->Speak(words, spoken);
    m_character->Hide();
}

// The register speaks first, then shows the new texts.
void RegisterScreen::showTally(const TallyOutput& out)
{
    if (out.Speech)
        announce(*out.Speech, out.Spoken.value_or(QString()));
    if (out.TotalText)
        setText(m_controls.totalDisplay, *out.TotalText);
    // A press adds a line and a step back takes the last away: only the lists' ends are written, and each
    // list goes on to its newest line from the line before, wherever the child had scrolled it (showing a
    // text alone would leave it on its first line). What is written here is the record's already, not the
    // child's typing.
    m_showingLists = true;
    if (out.NamesText)
        m_controls.namesList->showText(*out.NamesText, MultiLineBox::View::Newest);
    if (out.PricesText)
        m_controls.pricesList->showText(*out.PricesText, MultiLineBox::View::Newest);
    m_showingLists = false;
}

void RegisterScreen::typed()
{
    if (m_showingLists)
        return;
    SaleTally::Typed(m_shop, {text(m_controls.namesList), text(m_controls.pricesList)});
}

bool RegisterScreen::isEmptySlot(int k) const
{
    // Both must be missing for a slot to count as empty. A product named but priced 0 can still be
    // added, and so can a slot with a price of 100 and no name.
    return m_shop.ItemName(k).isEmpty() && m_shop.ItemPrice(k) == Amount(0);
}

void RegisterScreen::addProduct(int k)
{
    // A slot where no product was registered offers nothing: no nameless "0円" line, no word.
    if (isEmptySlot(k))
        return;
    CustomerLesson::State* const visit = customer();
    // After a round's goodbye, the next press brings the first customer of a new round.
    if (visit && visit->stage == CustomerLesson::Stage::Away) {
        customerArrives();
        return;
    }
    const Amount price =
        visit ? CustomerLesson::PriceOf(*visit, k, m_shop.ItemPrice(k)) : m_shop.ItemPrice(k);
    const Outcome<TallyOutput> out = SaleTally::AddItem(m_shop, k, price);
    if (!out) {
        screens::refuse(m_dialogs, this, out.refusal());
        return;
    }
    showTally(*out);
    if (!visit)
        return;
    const CustomerLesson::Pressed pressed = CustomerLesson::Press(*visit, k);
    if (pressed.takeBack) {
        if (const Outcome<TallyOutput> back = SaleTally::StepBack(m_shop)) {
            TallyOutput shown = *back;
            shown.Speech.reset(); // the customer's own words say it
            showTally(shown);
        }
    }
    if (!pressed.speech.isEmpty())
        announce(pressed.speech);
}

void RegisterScreen::stepBack()
{
    const Outcome<TallyOutput> out = SaleTally::StepBack(m_shop);
    if (!out) {
        screens::refuse(m_dialogs, this, out.refusal());
        return;
    }
    if (out->Speech && customer()) // a product came off the sale: the customer wants it again
        CustomerLesson::SteppedBack(*customer());
    showTally(*out);
}

void RegisterScreen::reset()
{
    if (customer())
        CustomerLesson::SaleCleared(*customer());
    showTally(SaleTally::ResetSale(m_shop));
}

void RegisterScreen::setCountChange(bool on)
{
    m_shop.CountChange = on;
    m_controls.countChangeCommand->setChecked(on);
    if (on && m_shop.CustomerComes)
        setCustomerComes(false);
    if (const Outcome<void> kept = PracticeSettings::saveCountChange(m_shop.StartDir, on); !kept)
        screens::refuse(m_dialogs, this, kept.refusal());
}

void RegisterScreen::setCustomerComes(bool on)
{
    const bool was = m_shop.CustomerComes && m_shop.Customer;
    m_shop.CustomerComes = on;
    if (on && m_shop.CountChange)
        setCountChange(false);
    showLessons();
    if (!on) {
        m_shop.Customer.reset();
        showPrices();
    } else if (!was) {
        customerArrives();
    }
    if (const Outcome<void> kept = PracticeSettings::saveCustomer(m_shop.StartDir, on); !kept)
        screens::refuse(m_dialogs, this, kept.refusal());
}

void RegisterScreen::setLessonLevel(int lesson, int level)
{
    const std::size_t i = std::size_t(lesson);
    m_shop.LessonLevels.at(i) = std::clamp(level, 1, int(Lessons::Levels().size()));
    showLessons();
    if (const Outcome<void> kept = LessonLevels::save(
            m_shop.StartDir, m_shop.LevelsOf, PracticeSettings::Lesson(lesson), m_shop.LessonLevels.at(i));
        !kept)
        screens::refuse(m_dialogs, this, kept.refusal());
}

void RegisterScreen::readLessonLevels(qint64 child)
{
    showLessonLevels(child, LessonLevels::of(m_shop.StartDir, child));
}

void RegisterScreen::showLessonLevels(qint64 child, const Outcome<LessonLevels::Levels>& levels)
{
    // A file that cannot be read is the registration screen's to report: every lesson at level 1 then.
    m_shop.LevelsOf = child;
    for (std::size_t i = 0; i < m_shop.LessonLevels.size(); ++i)
        m_shop.LessonLevels.at(i) = std::clamp(levels ? levels->at(i) : 1, 1, int(Lessons::Levels().size()));
    showLessons();
}

void RegisterScreen::showLessons()
{
    const RegisterControls& c = m_controls;
    c.countChangeCommand->setChecked(m_shop.CountChange);
    c.customerCommand->setChecked(m_shop.CustomerComes);
    const QString lessonNames[] = {texts::registerScreen::CountChangeCommand,
                                   texts::registerScreen::CustomerCommand,
                                   texts::registerScreen::PayingCommand};
    for (std::size_t i = 0; i < c.levelMenus.size(); ++i) {
        const int level = m_shop.LessonLevels.at(i);
        c.levelMenus.at(i)->setTitle(texts::registerScreen::levelMenu(lessonNames[i], level));
        for (int k = 0; k < c.levelCommands.at(i).size(); ++k)
            c.levelCommands.at(i).at(k)->setChecked(k + 1 == level);
    }
}

CustomerLesson::State* RegisterScreen::customer() const
{
    return m_shop.CustomerComes ? m_shop.Customer.get() : nullptr;
}

void RegisterScreen::customerArrives()
{
    if (!m_shop.Customer)
        m_shop.Customer = std::make_shared<CustomerLesson::State>();
    // The customer's products go onto an empty sale.
    showTally(SaleTally::ClearSale(m_shop));
    const int level = m_shop.LessonLevels.at(std::size_t(PracticeSettings::Lesson::Customer));
    const QString words =
        CustomerLesson::Arrive(*m_shop.Customer, Lessons::ProductsOf(m_shop), level, *m_random);
    showPrices();
    announce(words);
}

void RegisterScreen::showPrices()
{
    const CustomerLesson::State* const visit = customer();
    const bool builtIn = visit && visit->stage != CustomerLesson::Stage::Away && visit->task.builtInPrices;
    for (int k = 1; k <= ShopState::SlotCount; ++k) {
        QString caption = m_priceCaptions.at(std::size_t(k - 1));
        if (builtIn)
            for (const Lessons::Item& item : visit->task.items)
                if (item.slot == k)
                    caption = texts::withYen(item.price);
        setText(m_controls.slotPrice(k), caption);
    }
}

void RegisterScreen::customerLeaves()
{
    CustomerLesson::State* const visit = customer();
    if (!visit)
        return;
    const std::optional<QString> words = CustomerLesson::Leave(*visit);
    if (!words)
        return;
    announce(*words);
    if (!visit->round.over)
        customerArrives();
    else
        showPrices();
}

void RegisterScreen::checkout()
{
    // The customer pays once every product it asked for is there.
    if (CustomerLesson::State* const visit = customer()) {
        if (const std::optional<QString> wanted = CustomerLesson::Checkout(*visit)) {
            announce(*wanted);
            return;
        }
    }
    const ShopState& m = m_shop;
    if (m.SaleTotal == Amount(0))
        return;
    // The sale's lists go to the receipt as they stand; the one-step-back snapshot of the last add stays as
    // it was, so a step back after checkout still restores the lists that belong to the lowered total.
    m_navigator.receiptScreen().setSale(m.Lists.names, m.Lists.prices, texts::withYen(m.SaleTotal));
    // A change screen still open from an earlier checkout comes forward with the total as it is now.
    if (m_navigator.isLoaded(screens::Name::Change))
        m_navigator.changeScreen().showCurrentTotal();
    m_navigator.show(screens::Name::Change);
}
