#pragma once

// The register: the main window and the start-up screen of pipora.
//
// Six product slots (picture, price label, button), the user's banner, the running total and the lists of
// what was bought. Clicks go to the sale tally, which decides every text and word, and what the child types
// into the lists goes to the shared record as the sale's lists; this screen only announces the words through
// its speaking character and shows the texts. The character is moved beside the
// window's top-left corner before every announcement, so it follows the window when it is moved.

#include "character.h"
#include "form.h"
#include "lesson_levels.h"
#include "screens.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <array>
#include <memory>

class ChildChooser;
class Dialogs;
namespace CustomerLesson {
struct State;
}
namespace Lessons {
class RandomSource;
}
struct ShopState;
struct TallyOutput;

// The stickers on the register's row of who plays: the guest and four children.
inline constexpr std::size_t ChildStickerCount = 5;

// The register's controls by role; slots are numbered 1..6 as everywhere in the shop.
struct RegisterControls
{
    std::array<QPushButton*, 6> slotButtons{};
    std::array<form::PictureBox*, 6> slotPictures{};
    std::array<QLabel*, 6> slotPrices{};
    QLabel* userNameBanner = nullptr;
    QLineEdit* totalDisplay = nullptr;
    form::MultiLineBox* namesList = nullptr;
    form::MultiLineBox* pricesList = nullptr;
    QPushButton* resetButton = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* checkoutButton = nullptr;
    QPushButton* childButton = nullptr; // who is playing: her sticker and name, a press opens the picker
    // The row of stickers that choose with one press (the guest first), each with its child's name.
    std::array<QPushButton*, ChildStickerCount> childStickers{};
    std::array<QLabel*, ChildStickerCount> childNames{};
    ChildChooser* childChooser = nullptr;  // drives childButton
    QAction* settingsCommand = nullptr;    // 設定(&S) on the menu bar
    QAction* practiceMenu = nullptr;       // れんしゅう(&R), between the two
    QAction* countChangeCommand = nullptr; // its check item: the child counts the change out herself
    QAction* customerCommand = nullptr;    // its check item: a customer comes (one or the other of the two)
    QAction* payingCommand = nullptr;      // opens the paying lesson
    // The level menus of the three lessons (PracticeSettings::Lesson order), each "レベル 1" … as checked
    // items of which one is checked.
    std::array<QMenu*, 3> levelMenus{};
    std::array<QList<QAction*>, 3> levelCommands{};
    QAction* endCommand = nullptr; // 終了(&E)
    // What the child reads or presses, which the speaking character keeps off: the shop's name, the total,
    // the lists, the products and the buttons.
    QList<QWidget*> inSight;

    QPushButton* slotButton(int k) const { return slotButtons.at(k - 1); }
    form::PictureBox* slotPicture(int k) const { return slotPictures.at(k - 1); }
    QLabel* slotPrice(int k) const { return slotPrices.at(k - 1); }
};

class RegisterScreen final : public form::Form, public screens::Register
{
    Q_OBJECT

public:
    // The register works on `shop`, reaches the other screens through `navigator`, refuses steps through
    // `dialogs` and makes its character with `characters`; all of them outlive it.
    RegisterScreen(ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs,
                   Agent::Factory characters);
    ~RegisterScreen() override;

    // The start-up sequence: starts from an empty sale (no step back), centres and shows the register, shows
    // the registration screen in front of it and loads the register's character.
    void load();

    void setProduct(int k, const QString& name, const QString& priceCaption, const Picture& picture) override;
    QSize pictureSize(int k) const override;
    void setUserName(const QString& name) override;
    void clearSale() override;
    // The customer of "a customer comes" leaves with the receipt; the next one comes, or the round ends.
    void customerLeaves() override;

    // Slot k holds no product: no name and a price of 0 were registered for it (a picture alone is no
    // product). Pressing it sells nothing and says nothing.
    bool isEmptySlot(int k) const;
    void addProduct(int k);
    void stepBack();
    void reset();
    void checkout();
    // The practice switch: on, the child counts the change out herself on the change screen. Kept in the
    // shop's file; a file that cannot keep it is reported, and the switch holds for this run all the same.
    void setCountChange(bool on);
    // A customer comes in place of the child's own sales (turns the counting switch off, and back). Kept as
    // the switch is. While it is on, the register's character is the customer (CustomerLesson): it asks for
    // its products, a product it did not ask for is taken back off the sale, and かいけい waits until every
    // product is there.
    void setCustomerComes(bool on);
    // The level of a lesson (0 counting the change, 1 a customer comes, 2 the child pays), 1..: the chosen
    // child's own, kept in her records, or with the guest the shop's, kept as the switch is. The menus show
    // the levels as they are each time they open.
    void setLessonLevel(int lesson, int level);
    // The lessons' levels of `child` (Records::Guest: the shop's) become the menu's and the lessons'.
    void readLessonLevels(qint64 child);
    void showLessonLevels(qint64 child, const Outcome<LessonLevels::Levels>& levels);

    Character* character() const { return m_character; }
    const RegisterControls& controls() const { return m_controls; }

private:
    // `spoken`, when given, is what the voice says while the balloon shows `words`.
    void announce(const QString& words, const QString& spoken = {});
    void showTally(const TallyOutput& out);
    void showLessons();
    // The customer at the till while the lesson is on; null otherwise.
    CustomerLesson::State* customer() const;
    // A new customer comes to an empty sale and says what it wants.
    void customerArrives();
    // The products' price labels: the shop's prices, or the customer's where its task uses the built-in ones
    // (the sale then adds those, and the child sees what she adds).
    void showPrices();
    // The child typed into a list.
    void typed();

    ShopState& m_shop;
    screens::Navigator& m_navigator;
    Dialogs& m_dialogs;
    Agent::Factory m_characters;
    RegisterControls m_controls;
    std::unique_ptr<Characters> m_agent;
    Character* m_character = nullptr;
    bool m_showingLists = false;                     // the lists are being written from the shared record
    std::unique_ptr<Lessons::RandomSource> m_random; // the customers' tasks
    std::array<QString, 6> m_priceCaptions;          // the price labels as the registration screen put them
};
