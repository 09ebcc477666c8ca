#pragma once

// The change screen: the child hands over money, the screen works out the change and lays it out
// as coins; in practice the child counts the change out herself and the character checks it.
//
// Checkout shows it once the sale's total stands in the shop state's SaleTotal. Each of the twelve money
// controls (a picture and a button for 5, 10, 50, 100, 500 and 1000 yen) adds its amount to
// ShopState::Tendered; "けいさん" shows the change, hides the money and lays the change out in the 3 x 3 grid
// (Tendering::LayoutChange: a picture a piece, or a picture a kind marked "×N" when that many do not fit);
// "クリア" starts the handing over again; "レシート" writes the payment onto the receipt, clears the register
// for the next sale and unloads this screen. The arithmetic lives in Tendering and Counting (shop_model);
// this screen changes its display first and then lets its own character say what changed.
//
// Practice (ShopState::CountChange): けいさん shows "？" for the change and, in place of the coin grid, a
// drawer of money and the tray "おつり". The drawer offers the money of the level the child counts at
// (Counting: the practice's level in the menu, or the customer's), 1 to 1000 yen in the design's two rows;
// the top levels' trays, which offer the 5000- and 10000-yen bills too, take a wide arrangement of three
// smaller rows. Each piece pressed in the drawer goes into the tray, where each kind has a place of its own
// with its count, so any change fits; a press on a kind in the tray takes one back. "できた" asks the
// character to check the tray, "こたえ" shows the change as the till works it out. The receipt waits until
// the change was counted right or shown.
//
// A customer (ShopState::Customer, "a customer comes") hands its own money over when the screen opens: seen
// in あずかりきん and said; the money controls take nothing more, and クリア hands the same money over again.
// The child counts the change into the tray and できた has the customer check it (CustomerLesson), or at
// the first levels she presses けいさん and watches. The lesson's level moves as the customer's checks say
// and is kept in the shop's file; レシート sends the customer away and the register brings the next.
//
// The counting practice's level moves the same way (Counting: one sale's change a task, each wrong できた a
// miss, こたえ a task missed; the second miss shows the answer counted on) and is kept for whoever plays, so
// that the register's menu shows it and the next sale's tray offers its money.
//
// Too little money handed over is never an error box: the notice line and the character say how much is
// still missing, and けいさん and レシート change nothing.
//
// An amount that would leave the till's range is refused with a message and changes nothing. The 500-, 100-,
// 50- and 10-yen coins of the layout come from "500e.gif", "100e.gif", "50e.gif" and "10e.gif" in the shop
// folder; a coin file that is missing or unreadable is replaced by the same coin built into the program
// (":/coins/<yen>e.gif"). The bill and the 5- and 1-yen coins are the drawer's pictures.

#include "amount.h"
#include "attempt_recorder.h"
#include "character.h"
#include "counting.h"
#include "form.h"
#include "screens.h"
#include "tendering.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <memory>

class Dialogs;
struct ShopState;
namespace CustomerLesson {
struct Checked;
struct State;
} // namespace CustomerLesson
namespace Lessons {
struct Tried;
}

// The change screen's controls by role. The money controls are numbered 1..6 for 5, 10, 50, 100, 500 and
// 1000 yen; the coin slots 1..9 in reading order of the 3 x 3 grid; the drawer's and the tray's controls
// 1..9 for 1, 5, 10, 50, 100, 500, 1000, 5000 and 10000 yen (ChangeCount::Pieces).
struct ChangeControls
{
    static constexpr int MoneyCount = int(Tendering::Money.size());
    static constexpr int CoinSlotCount = 9;
    static constexpr int PieceCount = int(ChangeCount::Pieces.size());

    QLineEdit* totalDisplay = nullptr;    // だいきん
    QLineEdit* tenderedDisplay = nullptr; // あずかりきん
    QLineEdit* changeDisplay = nullptr;   // おつりは
    QPushButton* calculateButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* receiptButton = nullptr;
    std::array<QPushButton*, MoneyCount> moneyButtons{};
    std::array<form::PictureBox*, MoneyCount> moneyPictures{};
    std::array<form::PictureBox*, CoinSlotCount> coinSlots{};
    std::array<QLabel*, CoinSlotCount> coinCounts{}; // "×N" on a slot that stands for N pieces of its kind
    QLabel* notice = nullptr;                        // what is missing, what to do next, how the count went

    // Practice: the drawer the child takes money from, the tray "おつり" she lays the change into (a picture
    // and a count button "×N" for each kind, shown while she has laid some), "できた" and "こたえ".
    std::array<form::PictureBox*, PieceCount> drawerPictures{};
    std::array<QPushButton*, PieceCount> drawerButtons{};
    QLabel* trayHeading = nullptr;
    form::ShapeBox* trayFrame = nullptr;
    std::array<form::PictureBox*, PieceCount> trayPictures{};
    std::array<QPushButton*, PieceCount> trayButtons{};
    QPushButton* doneButton = nullptr;   // できた
    QPushButton* answerButton = nullptr; // こたえ

    // What the child reads or presses, which the speaking character keeps off: the title, the amounts and
    // their labels, the money, the coins and the buttons.
    QList<QWidget*> inSight;

    QPushButton* moneyButton(int i) const { return moneyButtons.at(i - 1); }
    form::PictureBox* moneyPicture(int i) const { return moneyPictures.at(i - 1); }
    form::PictureBox* coinSlot(int i) const { return coinSlots.at(i - 1); }
    // The money control of `yen` (5, 10, 50, 100, 500 or 1000).
    QPushButton* moneyButtonFor(int yen) const { return moneyButton(moneyIndex(yen)); }
    form::PictureBox* moneyPictureFor(int yen) const { return moneyPicture(moneyIndex(yen)); }
    static int moneyIndex(int yen)
    {
        for (int i = 0; i < MoneyCount; ++i)
            if (Tendering::Money.at(i) == yen)
                return i + 1;
        return 0; // no such money: at() refuses it
    }
    // The drawer's and the tray's controls of `yen` (1, 5, 10, 50, 100, 500, 1000, 5000 or 10000).
    QPushButton* drawerButtonFor(int yen) const { return drawerButtons.at(pieceIndex(yen)); }
    form::PictureBox* drawerPictureFor(int yen) const { return drawerPictures.at(pieceIndex(yen)); }
    QPushButton* trayButtonFor(int yen) const { return trayButtons.at(pieceIndex(yen)); }
    form::PictureBox* trayPictureFor(int yen) const { return trayPictures.at(pieceIndex(yen)); }
    static std::size_t pieceIndex(int yen)
    {
        for (int i = 0; i < PieceCount; ++i)
            if (ChangeCount::Pieces.at(i) == yen)
                return std::size_t(i);
        return PieceCount; // no such piece: at() refuses it
    }
};

class ChangeScreen final : public form::Form, public screens::Change
{
    Q_OBJECT

public:
    // The screen works on `shop`, reaches the receipt and the register through `navigator`, refuses steps
    // through `dialogs` and makes its character with `characters`; all of them outlive it.
    ChangeScreen(ShopState& shop, screens::Navigator& navigator, Dialogs& dialogs,
                 const Agent::Factory& characters);
    ~ChangeScreen() override;

    // Centres the screen, shows the sale's total, loads the character beside the window and says the total.
    void load();

    // One piece of money handed over (a picture or a button of the money controls).
    void handOver(int yen);
    // "けいさん": shows, says and lays out the change when enough money was handed over; in practice sets the
    // child counting instead. Too little money: says how much is missing.
    void calculate();
    // Practice: one piece of `yen` from the drawer into the tray, or back out of it.
    void putInTray(int yen);
    void takeFromTray(int yen);
    // "できた": the character checks the tray.
    void checkTray();
    // "こたえ": the change shown as けいさん shows it outside practice.
    void showAnswer();
    // "クリア": back to handing over, from nothing.
    void clear();
    // "レシート": the payment onto the receipt, the register ready for the next sale, this screen unloaded.
    void receipt();
    // A later checkout while the screen is open. A change worked out for another total is taken back (the
    // money handed over stays), so the amounts on the screen and on the receipt always belong together.
    void showCurrentTotal() override;

    Character* character() const { return m_character; }
    const ChangeControls& controls() const { return m_controls; }
    const AttemptRecorder& recorder() const { return m_recorder; }

private:
    void announce(const QString& words);
    // Place i (from 0) of the grid showing `place`: its money's picture, its count when more than one;
    // nothing for an empty place.
    void showPlace(int i, const Tendering::Place& place);
    void backToHandingOver();
    // The customer under way, while one pays or is served; null otherwise.
    CustomerLesson::State* customer() const;
    // The customer hands its money over (load, a later checkout, クリア).
    void customerPays();
    // A customer's check, counted or watched: the tray or the answer shown, said, the level kept.
    void showChecked(const CustomerLesson::Checked& checked);
    void keepLevel(const Lessons::Tried& tried);
    // A try of the counting practice that moved its level: the level kept for the child whose try it was.
    void keepPracticeLevel(const Counting::Practised& practised);
    // The change shown as the till works it out: the money hidden, the change laid out in the grid.
    void showChange(const Counting::Calculation& shown);
    // Shows the view the count stands in (Counting::ViewOf): the money to hand over, the drawer with
    // できた and こたえ and the tray, the tray alone once counted right, or the grid, laid out from `laidOut`
    // when given. The tray shows what the child laid.
    void showView(const std::optional<Counting::Calculation>& laidOut = std::nullopt);
    // The drawer and the tray as the design has them, or in the wide arrangement of the top levels, whose
    // trays offer the 5000- and 10000-yen bills too.
    void arrangeTray(bool wide);
    // A step refused: too little money or a count still to finish on the notice line and said, anything
    // else in a stop box.
    void refuse(const Refusal& refusal);
    void setNotice(const QString& text);

    ShopState& m_shop;
    screens::Navigator& m_navigator;
    Dialogs& m_dialogs;
    ChangeControls m_controls;
    std::unique_ptr<Characters> m_agent;
    Character* m_character = nullptr;
    Amount m_shownTotal; // the total on "だいきん"
    bool m_wideTray = false;
    // Every counted change saved for the child who plays (attempt_recorder.h).
    AttemptRecorder m_recorder;
};
