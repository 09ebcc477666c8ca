/*
 * Sets out a form on which money is paid for a task, checks the payment and then counts the change
 * on aloud, phrase by phrase. load() fetches the character and calls nextTask(), which draws a
 * task and puts the wallet on show. pay() and clearPayment() change m_paid until checkPayment()
 * judges it and either leaves it for another try or passes through finishTask() to countOn(). From
 * there sayNext() and spoken() call on each other through the two queues m_toSay and m_toShow
 * until these are empty and the next button appears. While counting() holds, the paying, clearing,
 * checking and next steps do nothing.
 */
#include "paying_screen.h"

#include "animated_character.h"
#include "catalogue_store.h"
#include "dialogs.h"
#include "lesson_levels.h"
#include "picture.h"
#include "shop_state.h"
#include "texts.h"

#include <QAbstractButton>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>

using namespace form;

namespace {

// Colours are written 0xRRGGBB: Orange, 0xFF8000, is full red, half green and no blue.
constexpr int Black = 0x000000;
constexpr int Blue = 0x0000FF;
constexpr int Green = 0x008000;
constexpr int Orange = 0xFF8000;
constexpr int Grey = 0xE0E0E0;
constexpr int Cream = 0xFFFFC0;
constexpr int Pink = 0xFFC0C0;
constexpr int White = 0xFFFFFF;
constexpr int Counter = 0xF5E6C8; // the shop's wooden counter
constexpr Font ButtonFont = {PGothic, 20.25, Bold};
constexpr Font PieceFont = {PGothic, 14.25, Bold};

// The counter above, the wallet (or, once paid, the change handed back) below left, what she pays below
// right. The change's places lie where the wallet's money lies: the one is shown while the other is hidden.
// clang-format off
constexpr Control Controls[] = {
    {.name = "titleLabel", .kind = Kind::Label, .caption = "おかいもの", .left = 240, .top = 120, .width = 3600, .height = 555, .font = {PGothic, 26.25, Bold | Italic}, .fore = 0xFF00FF},
    {.name = "levelLabel", .kind = Kind::Label, .left = 9240, .top = 180, .width = 2520, .height = 495, .font = {PGothic, 18, Bold}, .fore = Blue, .flags = AlignRight},
    {.name = "counterFrame", .kind = Kind::Shape, .left = 240, .top = 780, .width = 11520, .height = 2760, .fore = 0xC08040, .back = Counter, .flags = Filled, .borderWidth = 2},
    {.name = "itemPicture1", .kind = Kind::Image, .left = 480, .top = 900, .width = 2400, .height = 1500, .flags = Hidden},
    {.name = "itemPicture2", .kind = Kind::Image, .left = 3300, .top = 900, .width = 2400, .height = 1500, .flags = Hidden},
    {.name = "itemPicture3", .kind = Kind::Image, .left = 6120, .top = 900, .width = 2400, .height = 1500, .flags = Hidden},
    {.name = "itemPicture4", .kind = Kind::Image, .left = 8940, .top = 900, .width = 2400, .height = 1500, .flags = Hidden},
    {.name = "itemName1", .kind = Kind::Label, .left = 480, .top = 2460, .width = 2400, .height = 495, .font = {PGothic, 18, Bold}, .fore = Black, .back = Counter, .flags = AlignCentre | Hidden},
    {.name = "itemName2", .kind = Kind::Label, .left = 3300, .top = 2460, .width = 2400, .height = 495, .font = {PGothic, 18, Bold}, .fore = Black, .back = Counter, .flags = AlignCentre | Hidden},
    {.name = "itemName3", .kind = Kind::Label, .left = 6120, .top = 2460, .width = 2400, .height = 495, .font = {PGothic, 18, Bold}, .fore = Black, .back = Counter, .flags = AlignCentre | Hidden},
    {.name = "itemName4", .kind = Kind::Label, .left = 8940, .top = 2460, .width = 2400, .height = 495, .font = {PGothic, 18, Bold}, .fore = Black, .back = Counter, .flags = AlignCentre | Hidden},
    {.name = "itemPrice1", .kind = Kind::Label, .left = 480, .top = 2970, .width = 2400, .height = 435, .font = {PGothic, 16.5, Italic}, .fore = Green, .back = Counter, .flags = AlignCentre | Hidden},
    {.name = "itemPrice2", .kind = Kind::Label, .left = 3300, .top = 2970, .width = 2400, .height = 435, .font = {PGothic, 16.5, Italic}, .fore = Green, .back = Counter, .flags = AlignCentre | Hidden},
    {.name = "itemPrice3", .kind = Kind::Label, .left = 6120, .top = 2970, .width = 2400, .height = 435, .font = {PGothic, 16.5, Italic}, .fore = Green, .back = Counter, .flags = AlignCentre | Hidden},
    {.name = "itemPrice4", .kind = Kind::Label, .left = 8940, .top = 2970, .width = 2400, .height = 435, .font = {PGothic, 16.5, Italic}, .fore = Green, .back = Counter, .flags = AlignCentre | Hidden},
    {.name = "totalLabel", .kind = Kind::Label, .left = 240, .top = 3660, .width = 6360, .height = 615, .font = {PGothic, 27.75, Bold}, .fore = Orange, .flags = NeverCovered},
    {.name = "notice", .kind = Kind::Label, .left = 6840, .top = 3600, .width = 4920, .height = 975, .font = {PGothic, 12, Bold}, .fore = Blue, .flags = NeverCovered},
    {.name = "walletHeading", .kind = Kind::Label, .caption = "さいふ", .left = 240, .top = 4380, .width = 2400, .height = 435, .font = {PGothic, 18, Bold}, .fore = Black},
    {.name = "changeHeading", .kind = Kind::Label, .caption = "おつり", .left = 240, .top = 4380, .width = 2400, .height = 435, .font = {PGothic, 18, Bold}, .fore = Black, .flags = Hidden},
    {.name = "walletFrame", .kind = Kind::Shape, .left = 240, .top = 4860, .width = 6360, .height = 3000, .fore = Blue, .back = White, .flags = Filled, .borderWidth = 2},
    {.name = "walletPicture1", .kind = Kind::Image, .left = 420, .top = 4980, .width = 900, .height = 900, .flags = Clickable},
    {.name = "walletPicture2", .kind = Kind::Image, .left = 1650, .top = 4980, .width = 900, .height = 900, .flags = Clickable},
    {.name = "walletPicture3", .kind = Kind::Image, .left = 2880, .top = 4980, .width = 900, .height = 900, .flags = Clickable},
    {.name = "walletPicture4", .kind = Kind::Image, .left = 4110, .top = 4980, .width = 900, .height = 900, .flags = Clickable},
    {.name = "walletPicture5", .kind = Kind::Image, .left = 5340, .top = 4980, .width = 900, .height = 900, .flags = Clickable},
    {.name = "walletPicture6", .kind = Kind::Image, .left = 420, .top = 6420, .width = 900, .height = 900, .flags = Clickable},
    {.name = "walletPicture7", .kind = Kind::Image, .left = 1440, .top = 6420, .width = 1560, .height = 900, .flags = Clickable},
    {.name = "walletPicture8", .kind = Kind::Image, .left = 3120, .top = 6420, .width = 1560, .height = 900, .flags = Clickable},
    {.name = "walletPicture9", .kind = Kind::Image, .left = 4800, .top = 6420, .width = 1560, .height = 900, .flags = Clickable},
    {.name = "walletButton1", .kind = Kind::Button, .caption = "１円", .left = 330, .top = 5910, .width = 1080, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical},
    {.name = "walletButton2", .kind = Kind::Button, .caption = "５円", .left = 1560, .top = 5910, .width = 1080, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical},
    {.name = "walletButton3", .kind = Kind::Button, .caption = "１０円", .left = 2790, .top = 5910, .width = 1080, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical},
    {.name = "walletButton4", .kind = Kind::Button, .caption = "５０円", .left = 4020, .top = 5910, .width = 1080, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical},
    {.name = "walletButton5", .kind = Kind::Button, .caption = "１００円", .left = 5250, .top = 5910, .width = 1080, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical},
    {.name = "walletButton6", .kind = Kind::Button, .caption = "５００円", .left = 330, .top = 7350, .width = 1080, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical},
    {.name = "walletButton7", .kind = Kind::Button, .caption = "１０００円", .left = 1440, .top = 7350, .width = 1560, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical},
    {.name = "walletButton8", .kind = Kind::Button, .caption = "５０００円", .left = 3120, .top = 7350, .width = 1560, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical},
    {.name = "walletButton9", .kind = Kind::Button, .caption = "１００００円", .left = 4800, .top = 7350, .width = 1560, .height = 405, .font = PieceFont, .back = Grey, .flags = Graphical},
    {.name = "changePicture1", .kind = Kind::Image, .left = 420, .top = 4980, .width = 900, .height = 900, .flags = Hidden},
    {.name = "changePicture2", .kind = Kind::Image, .left = 1650, .top = 4980, .width = 900, .height = 900, .flags = Hidden},
    {.name = "changePicture3", .kind = Kind::Image, .left = 2880, .top = 4980, .width = 900, .height = 900, .flags = Hidden},
    {.name = "changePicture4", .kind = Kind::Image, .left = 4110, .top = 4980, .width = 900, .height = 900, .flags = Hidden},
    {.name = "changePicture5", .kind = Kind::Image, .left = 5340, .top = 4980, .width = 900, .height = 900, .flags = Hidden},
    {.name = "changePicture6", .kind = Kind::Image, .left = 420, .top = 6420, .width = 900, .height = 900, .flags = Hidden},
    {.name = "changePicture7", .kind = Kind::Image, .left = 1440, .top = 6420, .width = 1560, .height = 900, .flags = Hidden},
    {.name = "changePicture8", .kind = Kind::Image, .left = 3120, .top = 6420, .width = 1560, .height = 900, .flags = Hidden},
    {.name = "changePicture9", .kind = Kind::Image, .left = 4800, .top = 6420, .width = 1560, .height = 900, .flags = Hidden},
    {.name = "changeCount1", .kind = Kind::Label, .left = 420, .top = 5910, .width = 900, .height = 405, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | Hidden | NeverCovered},
    {.name = "changeCount2", .kind = Kind::Label, .left = 1650, .top = 5910, .width = 900, .height = 405, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | Hidden | NeverCovered},
    {.name = "changeCount3", .kind = Kind::Label, .left = 2880, .top = 5910, .width = 900, .height = 405, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | Hidden | NeverCovered},
    {.name = "changeCount4", .kind = Kind::Label, .left = 4110, .top = 5910, .width = 900, .height = 405, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | Hidden | NeverCovered},
    {.name = "changeCount5", .kind = Kind::Label, .left = 5340, .top = 5910, .width = 900, .height = 405, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | Hidden | NeverCovered},
    {.name = "changeCount6", .kind = Kind::Label, .left = 420, .top = 7350, .width = 900, .height = 405, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | Hidden | NeverCovered},
    {.name = "changeCount7", .kind = Kind::Label, .left = 1440, .top = 7350, .width = 1560, .height = 405, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | Hidden | NeverCovered},
    {.name = "changeCount8", .kind = Kind::Label, .left = 3120, .top = 7350, .width = 1560, .height = 405, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | Hidden},
    {.name = "changeCount9", .kind = Kind::Label, .left = 4800, .top = 7350, .width = 1560, .height = 405, .font = PieceFont, .fore = Black, .back = White, .flags = AlignCentre | Hidden},
    {.name = "paidHeading", .kind = Kind::Label, .caption = "はらう おかね", .left = 6840, .top = 4620, .width = 2640, .height = 435, .font = {PGothic, 18, Bold}, .fore = Black},
    {.name = "paidDisplay", .kind = Kind::TextBox, .caption = "0", .left = 6840, .top = 5100, .width = 3600, .height = 825, .font = {PGothic, 36, Bold}, .back = Grey, .flags = AlignRight | ReadOnly | NoFocus | NeverCovered},
    {.name = "paidYen", .kind = Kind::Label, .caption = "円", .left = 10560, .top = 5220, .width = 615, .height = 735, .font = {PGothic, 27.75, Bold}},
    {.name = "payButton", .kind = Kind::Button, .caption = "はらう", .left = 6840, .top = 6120, .width = 2400, .height = 855, .font = ButtonFont, .back = Pink, .flags = Graphical},
    {.name = "clearButton", .kind = Kind::Button, .caption = "やりなおす", .left = 9360, .top = 6120, .width = 2400, .height = 855, .font = ButtonFont, .back = Cream, .flags = Graphical},
    {.name = "nextButton", .kind = Kind::Button, .caption = "つぎの おかいもの", .left = 6840, .top = 7080, .width = 4920, .height = 780, .font = ButtonFont, .back = Cream, .flags = Graphical | Hidden},
    {.name = "closeButton", .kind = Kind::Button, .caption = "おわる", .left = 9960, .top = 8040, .width = 1800, .height = 555, .font = PieceFont, .back = Grey, .flags = Graphical},
};
// clang-format on

// The pictures of the money, in the order of Lessons::Money: the change screen's drawer pieces and the two
// bills of the top levels.
constexpr const char* MoneyArt[] = {":/money/1yen.svg",    ":/money/5yen.svg",    ":/money/10yen.svg",
                                    ":/money/50yen.svg",   ":/money/100yen.svg",  ":/money/500yen.svg",
                                    ":/money/1000yen.svg", ":/money/5000yen.svg", ":/money/10000yen.svg"};
// MoneyArt and Lessons::Money are read with one shared index, so a kind added to only one of them
// must stop the build. The check covers the number of entries, not their order, which has to be
// kept by hand.
static_assert(std::size(MoneyArt) == Lessons::Money.size());

// A character that tells when it has said a phrase; the recording fake and the silent ones tell nothing.
AnimatedCharacter* animated(Character* character)
{
    // A null character gives null here too, so callers may ask without testing m_character first.
    return dynamic_cast<AnimatedCharacter*>(character);
}

// The longest a step of the counting on waits for the character before it goes on all the same.
constexpr int StepGuardMs = 15000;

} // namespace

// Builds the controls and connects them, but draws no task and has no character yet: both wait for
// load().
PayingScreen::PayingScreen(ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs,
                           const Agent::Factory& characters)
    : Form(QStringLiteral("paying"), texts::lessons::PayingTitle, 12000, 8760, Frame::Fixed), m_shop(shop),
      m_navigator(navigator), m_dialogs(dialogs), m_agent(characters(QStringLiteral("paying"))),
      m_random(std::make_unique<Lessons::SeededRandom>(QRandomGenerator::global()->generate())),
      m_recorder(shop.StartDir)
{
    // The controls are found again by their names in the table, so a row renamed there must be
    // renamed here as well. The numbered rows count from 1 while the arrays count from 0:
    // itemPicture1 is itemPictures[0].
    const Widgets built = build(Controls);
    PayingControls& c = m_controls;
    constexpr int Items = PayingControls::ItemCount;
    constexpr int Kinds = PayingControls::MoneyCount;
    c.levelLabel = built.at<QLabel>(row(Controls, "levelLabel"));
    c.itemPictures = built.at<PictureBox>(rows<Items>(Controls, "itemPicture"));
    c.itemNames = built.at<QLabel>(rows<Items>(Controls, "itemName"));
    c.itemPrices = built.at<QLabel>(rows<Items>(Controls, "itemPrice"));
    c.totalLabel = built.at<QLabel>(row(Controls, "totalLabel"));
    c.notice = built.at<QLabel>(row(Controls, "notice"));
    c.walletHeading = built.at<QLabel>(row(Controls, "walletHeading"));
    c.changeHeading = built.at<QLabel>(row(Controls, "changeHeading"));
    c.walletPictures = built.at<PictureBox>(rows<Kinds>(Controls, "walletPicture"));
    c.walletButtons = built.at<QPushButton>(rows<Kinds>(Controls, "walletButton"));
    c.changePictures = built.at<PictureBox>(rows<Kinds>(Controls, "changePicture"));
    c.changeCounts = built.at<QLabel>(rows<Kinds>(Controls, "changeCount"));
    c.paidDisplay = built.at<QLineEdit>(row(Controls, "paidDisplay"));
    c.payButton = built.at<QPushButton>(row(Controls, "payButton"));
    c.clearButton = built.at<QPushButton>(row(Controls, "clearButton"));
    c.nextButton = built.at<QPushButton>(row(Controls, "nextButton"));
    c.closeButton = built.at<QPushButton>(row(Controls, "closeButton"));
    // An index into the table is also the index of the built control, which lets one i serve for
    // both. Shapes are left out of the list that the character is given to stand beside.
    for (std::size_t i = 0; i < std::size(Controls); ++i)
        if (Controls[i].kind != Kind::Shape)
            c.inSight << built.at<QWidget>(i);
    m_agent->standBeside(this, c.inSight);
    c.notice->setWordWrap(true);
    c.paidDisplay->setAccessibleName(QStringLiteral("はらう おかね"));

    // One index ties together the kind's value, its picture file, its wallet place and its change
    // place. The picture and the button of a kind both lead to pay(), so either may be pressed.
    for (std::size_t i = 0; i < Lessons::Money.size(); ++i) {
        const int yen = Lessons::Money.at(i);
        const QString name = texts::changeScreen::pieceName(yen);
        const std::optional<Picture> art = Picture::fromResource(QString::fromUtf8(MoneyArt[i]));
        for (PictureBox* picture : {c.walletPictures.at(i), c.changePictures.at(i)}) {
            // A picture that cannot be loaded leaves the place empty; the accessible name still
            // tells which piece it is.
            picture->setPicture(art.value_or(Picture()));
            picture->setAccessibleName(name);
        }
        // yen is captured by value because it is gone when the loop's turn ends, long before a
        // press comes.
        connect(c.walletPictures.at(i), &PictureBox::clicked, this, [this, yen] { pay(yen); });
        connect(c.walletButtons.at(i), &QAbstractButton::clicked, this, [this, yen] { pay(yen); });
    }
    connect(c.payButton, &QAbstractButton::clicked, this, &PayingScreen::checkPayment);
    connect(c.clearButton, &QAbstractButton::clicked, this, &PayingScreen::clearPayment);
    connect(c.nextButton, &QAbstractButton::clicked, this, &PayingScreen::nextTask);
    connect(c.closeButton, &QAbstractButton::clicked, this,
            [this] { m_navigator.unload(screens::Name::Paying); });
    // The form's own close request takes the same way out as the close button, so the navigator
    // does the unloading in both cases.
    connect(this, &Form::closeRequested, this, [this] { m_navigator.unload(screens::Name::Paying); });

    m_stepGuard = new QTimer(this);
    m_stepGuard->setSingleShot(true);
    m_stepGuard->setInterval(StepGuardMs);
    // The guard reads m_saying when it fires, not when it is connected, and so hands spoken() the
    // very request it is waiting for. A phrase whose end is not reported within 15000 ms is
    // thereby taken as finished.
    connect(m_stepGuard, &QTimer::timeout, this, [this] { spoken(QStringLiteral("Speak ") + m_saying); });
}

PayingScreen::~PayingScreen() = default;

// The character must be in place before nextTask() runs, since announce() says nothing without
// one. If none could be had the lesson still works: the words stand on the form and the counting
// goes on by itself.
void PayingScreen::load()
{
    CentreOnScreen(*this);
    m_agent->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    m_character = m_agent->Item(Agent::ShopCharacterId);
    if (m_character) {
        // Beside the counter's right end, where the shopkeeper stands.
        const QPoint place = besideTwips(10200, 600);
        // The place is given in the form's twips and turned into a point first, after the form has
        // been centred, so that the character stands where the form really is.
        m_character->MoveTo(place.x(), place.y());
        m_character->setTTSModeID(Agent::JapaneseSpeechMode);
        if (AnimatedCharacter* speaking = animated(m_character))
            connect(speaking, &AnimatedCharacter::requestFinished, this, &PayingScreen::spoken);
    }
    nextTask();
}

// Draws a task for the level and the child of this moment, empties the payment and shows
// everything anew. The progress is settled first, because the task, the record and the wallet are
// all made from it.
void PayingScreen::nextTask()
{
    // The queued phrases and m_steps belong to the old task, so a new one has to wait until they
    // have been worked off.
    if (counting())
        return;
    // A level chosen on the register's menu meanwhile, or another child, starts afresh there.
    const int chosen = m_shop.LessonLevels.at(std::size_t(PracticeSettings::Lesson::Paying));
    // When neither the level nor the child has changed, the progress carries over from task to
    // task, so a run of right answers is not lost. Otherwise it begins again with nothing but the
    // chosen level.
    if (chosen != m_progress.level || m_shop.LevelsOf != m_progressOf)
        m_progress = Lessons::Progress{.level = chosen};
    m_progressOf = m_shop.LevelsOf;
    const Lessons::Level& level = Lessons::LevelNumbered(m_progress.level);
    m_task = Lessons::MakeTask(Lessons::Lesson::Paying, Lessons::ProductsOf(m_shop), level, *m_random);
    // Misses count for one task only: without this a miss on the last task would bring the answer
    // too early on this one.
    m_progress.missesOnTask = 0;
    // Kept apart because Lessons::Record may move m_progress.level while this task is being
    // finished; countOn() compares the two to find out whether a level was gained.
    m_taskLevel = m_progress.level;
    m_paid = {};
    // The attempt is opened with the child and the level settled above, so a choice made on the
    // menu during the task does not change whose attempt it is.
    m_recorder.started(Records::PayingLesson, m_progressOf, m_taskLevel, m_task.total.value(), 0,
                       m_task.total.value());
    showLevel();
    showTask();
    showPaid();
    // Also puts away the change and the next button left over from the task before.
    showWallet(true);
    setNotice(m_task.builtInPrices
                  ? texts::lessons::PayPrompt + QStringLiteral("\n") + texts::lessons::BuiltInPricesNote
                  : texts::lessons::PayPrompt);
    announce(m_task.totalSpeech);
}

// Fills the counter from m_task. All four places are gone through each time, so a task of two
// items hides places 3 and 4 that a larger one may have used.
void PayingScreen::showTask()
{
    const PayingControls& c = m_controls;
    for (int i = 0; i < PayingControls::ItemCount; ++i) {
        const bool shown = i < m_task.items.size();
        PictureBox* picture = c.itemPictures.at(std::size_t(i));
        QLabel* name = c.itemNames.at(std::size_t(i));
        QLabel* price = c.itemPrices.at(std::size_t(i));
        for (QWidget* w :
             {static_cast<QWidget*>(picture), static_cast<QWidget*>(name), static_cast<QWidget*>(price)})
            w->setVisible(shown);
        // Has to come before the item is read: a place past the end of the list has no item.
        if (!shown)
            continue;
        const Lessons::Item& item = m_task.items.at(i);
        setText(name, item.name);
        setText(price, texts::withYen(item.price));
        // The shop's own picture of the slot, when the product is the shop's; none for a built-in name.
        const QString file =
            m_shop.ItemName(item.slot) == item.name ? m_shop.ItemPicture(item.slot) : QString();
        // The file name is taken relative to the shop's start directory. Without a file, or with
        // one that cannot be read, art stays empty and the line below clears the place, so that
        // the last task's product does not remain there.
        const std::optional<Picture> art =
            file.isEmpty() ? std::optional<Picture>() : LoadPicture(m_shop.StartDir.absoluteFilePath(file));
        picture->setPicture(art ? art->fittedTo(picture->fitSize()) : Picture());
        picture->setAccessibleName(item.name);
    }
    setText(c.totalLabel, m_task.totalSpeech);
}

// Shows the level's name and enables the kinds of money it offers; whether they are visible is
// showWallet()'s affair. It runs at the start of a task and again when the counting ends, so a
// level that moved is not shown on the label before the counting is over.
void PayingScreen::showLevel()
{
    setText(m_controls.levelLabel, texts::lessons::levelName(m_progress.level));
    const Lessons::Level& level = Lessons::LevelNumbered(m_progress.level);
    for (std::size_t i = 0; i < Lessons::Money.size(); ++i) {
        const bool offered = level.money.contains(Lessons::Money.at(i));
        m_controls.walletPictures.at(i)->setEnabled(offered);
        m_controls.walletButtons.at(i)->setEnabled(offered);
    }
}

// Switches the shared area between the wallet (true) and the change (false). For the change it
// only clears the ground: the pieces come one kind at a time from sayNext().
void PayingScreen::showWallet(bool wallet)
{
    const PayingControls& c = m_controls;
    const Lessons::Level& level = Lessons::LevelNumbered(m_progress.level);
    c.walletHeading->setVisible(wallet);
    c.changeHeading->setVisible(!wallet);
    for (std::size_t i = 0; i < Lessons::Money.size(); ++i) {
        // Only the level's kinds are in her wallet.
        const bool offered = wallet && level.money.contains(Lessons::Money.at(i));
        c.walletPictures.at(i)->setVisible(offered);
        c.walletButtons.at(i)->setVisible(offered);
        // Hidden in both cases: a new task must not show old change, and the counting on must
        // begin with an empty tray.
        c.changePictures.at(i)->setVisible(false);
        c.changeCounts.at(i)->setVisible(false);
    }
    // While the change comes back there is nothing to pay: only つぎの おかいもの, once it is counted.
    c.payButton->setVisible(wallet);
    c.clearButton->setVisible(wallet);
    // Hidden in both cases as well; sayNext() brings it back when its queue is empty.
    c.nextButton->setVisible(false);
}

void PayingScreen::showPaid()
{
    // The amount is worked out from the pieces each time and not stored beside them, so the two
    // cannot drift apart. m_paid holds a count for each kind in the order of Lessons::Money.
    setText(m_controls.paidDisplay, QString::number(Lessons::sumOf(m_paid)));
}

void PayingScreen::pay(int yen)
{
    // The index of the kind, for example 4 for 100 yen, the fifth in the order 1, 5, 10, 50, 100;
    // below zero for a value that is no piece of money.
    const int i = Lessons::moneyIndex(yen);
    // The hidden button stands for "not in the wallet now": either the level lacks this kind or
    // the change is on show. isHidden() is asked and not isVisible(), which would also be false
    // while the form itself is not yet shown. The test for i must stand before the lookup.
    if (counting() || i < 0 || m_controls.walletButtons.at(std::size_t(i))->isHidden())
        return;
    // The piece is tried on a copy, and m_paid, the record and the display follow only when the
    // new sum fits an Amount. checkPayment() relies on this when it converts the sum without a
    // test.
    Lessons::Pieces more = m_paid;
    ++more.at(std::size_t(i));
    // A wallet holds no more than an amount: a press that would pass it changes nothing.
    const std::optional<Amount> sum = Amount::fromWide(Lessons::sumOf(more));
    if (!sum) {
        screens::refuseInput(m_dialogs, this, texts::shopModel::TooMuchMoney);
        return;
    }
    m_paid = more;
    m_recorder.laid(yen);
    showPaid();
    announce(texts::withYen(*sum));
}

void PayingScreen::clearPayment()
{
    if (counting() || m_controls.clearButton->isHidden())
        return;
    // The record is told of each piece singly: two 100 yen pieces and one 10 yen piece make three
    // calls, smallest kind first. This has to run before m_paid is emptied, as the counts are read
    // from it.
    for (std::size_t i = 0; i < m_paid.size(); ++i)
        for (int n = 0; n < m_paid.at(i); ++n)
            m_recorder.tookBack(Lessons::Money.at(i));
    m_paid = {};
    showPaid();
}

// Has three ways out: a refusal, a miss that leaves the child to try again, and the end of the
// task, reached by a right payment or by the answer being shown. Only the last goes on to
// finishTask() and countOn().
void PayingScreen::checkPayment()
{
    if (counting() || m_controls.payButton->isHidden())
        return;
    // Looked up before Lessons::Record can move the level: the payment, the answer and the change
    // all belong to the level the task was played at.
    const Lessons::Level& level = Lessons::LevelNumbered(m_progress.level);
    const Outcome<Lessons::Check> check = Lessons::CheckPayment(m_task.total, level, m_paid);
    // A refusal is not a miss: it returns before Record and before the recorder, so neither the
    // progress nor the attempt changes and the money stays laid out.
    if (!check) {
        screens::refuse(m_dialogs, this, check.refusal());
        return;
    }
    // Changes m_progress as well as returning the verdict, so it must run exactly once for each
    // judged payment.
    const Lessons::Tried tried = Lessons::Record(m_progress, check->right());
    if (check->right()) {
        const Amount paid = *Amount::fromWide(Lessons::sumOf(m_paid));
        m_recorder.handedOver(paid.value());
        m_recorder.checked(true);
        // The change is first sought in the level's own kinds. If these cannot give a counting on,
        // the call below is made without that limit.
        std::optional<Lessons::CountingOn> counting = Lessons::CountOn(m_task.total, paid, level.money);
        if (!counting)
            counting = Lessons::CountOn(m_task.total, paid);
        // The level is stored before the counting begins, so closing the screen halfway through
        // the phrases does not lose it.
        finishTask(tried);
        countOn(*counting, check->speech);
        return;
    }
    // Not the fewest pieces where the level asks for them counts as a miss, as the level's progress does.
    m_recorder.checked(false);
    // m_paid is left as it is after such a miss, so the child can add what is lacking or press
    // clear and begin again.
    if (!tried.showAnswer) {
        setNotice(check->speech);
        announce(check->speech);
        return;
    }
    // The second miss: the shopkeeper shows how to pay, in the fewest pieces of her wallet, and counts it.
    std::optional<Lessons::Pieces> answer = Lessons::FewestPieces(m_task.total.value(), level.money);
    if (!answer) {
        // The level's money cannot make the total exactly: the smallest piece that covers it.
        answer = Lessons::Pieces{};
        // Takes the first kind that covers the total, which is the smallest as long as level.money
        // runs upwards. With kinds of 100, 500 and 1000 yen, a total of 380 cannot be made
        // exactly: 100 is passed over and 500 is taken, leaving 120 as change.
        const auto cover = std::find_if(level.money.begin(), level.money.end(),
                                        [&](int yen) { return yen >= m_task.total.value(); });
        // If no kind of the level is large enough, the last entry of Lessons::Money is shown
        // instead, whether or not the level offers it.
        const int yen = cover == level.money.end() ? Lessons::Money.back() : *cover;
        answer->at(std::size_t(Lessons::moneyIndex(yen))) = 1;
    }
    // The answer takes the place of the child's own pieces, on the display too. It is not reported
    // through laid(), so the attempt keeps her pieces apart from those the shopkeeper showed.
    m_paid = *answer;
    showPaid();
    const Amount paid = *Amount::fromWide(Lessons::sumOf(m_paid));
    m_recorder.handedOver(paid.value());
    m_recorder.answerShown();
    // Here the change is not held to the level's kinds. It is worked out from the shown answer,
    // not from what the child had laid out.
    std::optional<Lessons::CountingOn> counting = Lessons::CountOn(m_task.total, paid);
    finishTask(tried);
    countOn(*counting, texts::lessons::AnswerShown);
}

// Stores a level that has moved, in the shop's state and on disk; when the level stays there is
// nothing to do.
void PayingScreen::finishTask(const Lessons::Tried& tried)
{
    if (tried.move == Lessons::Move::Stay)
        return;
    // The level is the child's whose task this was; the menu shows it while she still plays.
    if (m_shop.LevelsOf == m_progressOf)
        m_shop.LessonLevels.at(std::size_t(PracticeSettings::Lesson::Paying)) = tried.level;
    // Saved under the child who began the task, even if another has been chosen since and the
    // shop's state was left alone above. A failed save is reported, and the lesson goes on.
    if (const Outcome<void> kept =
            LessonLevels::save(m_shop.StartDir, m_progressOf, PracticeSettings::Lesson::Paying, tried.level);
        !kept)
        screens::refuse(m_dialogs, this, kept.refusal());
}

// Lays out everything that is to be said and starts the first phrase. The rest runs from the event
// loop or the character's signal after this has returned.
void PayingScreen::countOn(const Lessons::CountingOn& counting, const QString& first)
{
    showWallet(false);
    // Copied, because sayNext() still needs the steps when the caller's counting is long gone.
    m_steps = counting.steps;
    m_stepsShown = 0;
    // m_toSay and m_toShow must stay equally long, as sayNext() takes one entry from each. With
    // three steps they hold the opening words, three phrases and the closing, against -1, 0, 1, 2,
    // -1; a level gained adds one more pair.
    m_toSay = {first};
    m_toShow = {-1};
    for (int i = 0; i < counting.steps.size(); ++i) {
        m_toSay << counting.steps.at(i).phrase;
        m_toShow << i;
    }
    m_toSay << counting.closing;
    m_toShow << -1;
    // A level reached is said last; a level down is only shown, never said.
    if (m_progress.level > m_taskLevel) {
        m_toSay << texts::lessons::levelUp(m_progress.level);
        m_toShow << -1;
    }
    // The whole text can be read from the start, while the voice goes through it a phrase at a
    // time.
    setNotice(counting.speech);
    // Shown once for all the phrases; the matching Hide stands at the end of the queue in
    // sayNext().
    if (m_character)
        m_character->Show();
    sayNext();
}

// Takes the next phrase, shows its pieces and has it said, or ends the counting when none is left.
// Each call handles a single phrase; spoken() makes the next call.
void PayingScreen::sayNext()
{
    if (m_toSay.isEmpty()) {
        m_waiting = false;
        m_saying.clear();
        if (m_character)
            m_character->Hide();
        // Now that everything has been said, the label may follow m_progress to a level that has
        // moved.
        showLevel();
        m_controls.nextButton->setVisible(true);
        return;
    }
    m_saying = m_toSay.takeFirst();
    const int step = m_toShow.takeFirst();
    if (step >= 0) {
        const Lessons::CountStep& s = m_steps.at(step);
        PictureBox* picture = m_controls.changePictureFor(s.piece);
        QLabel* count = m_controls.changeCountFor(s.piece);
        picture->setVisible(true);
        // The count comes with the step, and a later step for the same kind overwrites the label
        // in the same place.
        setText(count, texts::changeScreen::piecesInTray(s.count));
        count->setAccessibleName(texts::changeScreen::trayGroup(s.piece, s.count));
        count->setVisible(true);
        m_stepsShown = step + 1;
    }
    // Set before Speak, so that an end reported from within that call would not be turned away by
    // spoken().
    m_waiting = true;
    if (m_character)
        m_character->Speak(m_saying);
    // The guard is only for a character that reports its ends. The other branch also serves when
    // there is no character at all, so the change is still shown step by step.
    if (animated(m_character)) {
        m_stepGuard->start();
    } else {
        // Nothing tells when this character has finished: the next phrase comes from the event loop.
        const QString request = QStringLiteral("Speak ") + m_saying;
        // Going through the event loop lets the form repaint between steps and keeps sayNext()
        // from calling itself ever deeper. With this as the context, the call is dropped if the
        // screen is destroyed first.
        QTimer::singleShot(0, this, [this, request] { spoken(request); });
    }
}

// Both the character's signal and the two timers end here, and whichever comes first for the
// awaited phrase moves the counting on.
void PayingScreen::spoken(const QString& request)
{
    // Words from announce() report their ends through the same signal. If the sum spoken after the
    // last piece finishes only when the counting has begun, its request differs from the awaited
    // one and is passed over, so no step is skipped.
    if (!m_waiting || request != QStringLiteral("Speak ") + m_saying)
        return;
    // Stopped so that the time left over from this phrase cannot cut the next one short.
    m_stepGuard->stop();
    m_waiting = false;
    sayNext();
}

// Says single words outside the counting. It sets neither m_saying nor m_waiting, so nothing waits
// for its end, and the lesson can be used while the words are still being said.
void PayingScreen::announce(const QString& words)
{
    if (!m_character)
        return;
    m_character->Show();
    m_character->Speak(words);
    m_character->Hide();
}

void PayingScreen::setNotice(const QString& text)
{
    setText(m_controls.notice, text);
}
