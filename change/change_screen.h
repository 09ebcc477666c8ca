#pragma once

// The change screen: the child hands over money, the screen works out the change and lays it out
// as coins.
//
// Checkout shows it once the sale's total stands in the shop state's SaleTotal. Each of the twelve money
// controls (a picture and a button for 5, 10, 50, 100, 500 and 1000 yen) adds its amount to
// ShopState::Tendered; "けいさん" shows the change, hides the money and fills the 3 x 3 coin grid; "クリア"
// starts the handing over again; "レシート" writes the payment onto the receipt, clears the register for the
// next sale and unloads this screen. The arithmetic lives in Tendering (shop_model); this screen changes its
// display first and then lets its own character say what changed.
//
// An amount that would leave the till's range is refused with a message and changes nothing. Coin pictures
// come from "500e.gif", "100e.gif", "50e.gif" and "10e.gif" in the current directory; a coin file that is
// missing or unreadable is replaced by the same coin built into the program (":/coins/<yen>e.gif").

#include "amount.h"
#include "character.h"
#include "form.h"
#include "screens.h"
#include "tendering.h"

#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <memory>

class Dialogs;
struct ShopState;

// The change screen's controls by role. The money controls are numbered 1..6 for 5, 10, 50, 100, 500 and
// 1000 yen; the coin slots 1..9 in reading order of the 3 x 3 grid.
struct ChangeControls
{
    static constexpr int MoneyCount = int(Tendering::Money.size());
    static constexpr int CoinSlotCount = 9;

    QLineEdit* totalDisplay = nullptr;    // だいきん
    QLineEdit* tenderedDisplay = nullptr; // あずかりきん
    QLineEdit* changeDisplay = nullptr;   // おつりは
    QPushButton* calculateButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* receiptButton = nullptr;
    std::array<QPushButton*, MoneyCount> moneyButtons{};
    std::array<form::PictureBox*, MoneyCount> moneyPictures{};
    std::array<form::PictureBox*, CoinSlotCount> coinSlots{};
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
    // "けいさん": shows, says and lays out the change when enough money was handed over.
    void calculate();
    // "クリア": back to handing over, from nothing.
    void clear();
    // "レシート": the payment onto the receipt, the register ready for the next sale, this screen unloaded.
    void receipt();
    // A later checkout while the screen is open. A change worked out for another total is taken back (the
    // money handed over stays), so the amounts on the screen and on the receipt always belong together.
    void showCurrentTotal() override;

    Character* character() const { return m_character; }
    const ChangeControls& controls() const { return m_controls; }

private:
    void announce(const QString& words);
    void showCoin(form::PictureBox* slot, int yen);
    void backToHandingOver();

    ShopState& m_shop;
    screens::Navigator& m_navigator;
    Dialogs& m_dialogs;
    ChangeControls m_controls;
    std::unique_ptr<Characters> m_agent;
    Character* m_character = nullptr;
    Amount m_shownTotal; // the total on "だいきん"
};
