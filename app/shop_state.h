#pragma once

// ShopState: the one record that every screen of pipora shares.
//
// It holds the shop's name, the running sale of the register (its lines, the lists' texts, total, last price,
// the one-step-back snapshot), the money handed over on the change screen, the six registered products and
// the shop folder the program was started for. The program's owner of the screens holds one and hands it to
// each screen; the sale and change logic takes the record by reference, so tests work on records of their
// own. Nothing in it is ever saved.

#include "amount.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>

namespace CustomerLesson {
struct State;
}
namespace Counting {
struct Practice;
}

// One line of the sale as the product buttons added it: the product's name and price at the moment of the
// add.
struct SaleLine
{
    QString name;
    Amount price;

    friend bool operator==(const SaleLine&, const SaleLine&) = default;
};

// The change of the payment under way on the change screen: worked out by けいさん and shown, or, in
// practice, still being counted out by the child into the tray.
struct ChangeCount
{
    enum class Stage
    {
        None,     // not worked out yet: money is being handed over
        Counting, // the child lays the change into the tray; the change is not shown
        Shown,    // the change is shown: worked out by the till, counted right, or the answer shown
    };
    // The money that goes into the tray, smallest first; the tray keeps a count of each. A count offers the
    // kinds of its level only (`kinds`); the 5000- and 10000-yen bills belong to the lessons' top levels.
    static constexpr std::array<int, 9> Pieces = {1, 5, 10, 50, 100, 500, 1000, 5000, 10000};

    Stage stage = Stage::None;
    Amount change;                         // Tendered - SaleTotal, once worked out
    Amount total;                          // the SaleTotal it was worked out for
    Amount tendered;                       // the Tendered it was worked out for
    std::array<int, Pieces.size()> tray{}; // pieces in the tray, in the order of Pieces
    Amount traySum;                        // what the tray holds, in yen
    // The kinds of Pieces the tray offers for this count, smallest first (Lessons::TrayMoney), and whether
    // the count asks for the fewest pieces of them: both from the level the child counts at.
    QList<int> kinds;
    bool fewestAsked = false;
    // The counting practice's level this count was made at, its tries moving that level
    // (ShopState::Practice); 0 for a customer's change, whose level is the customer lesson's.
    int practiceLevel = 0;
    // Shown because the child counted it right ("できた"), not laid out by the till: the tray stays in view
    // as she laid it.
    bool countedRight = false;

    // Whether the change stands shown for exactly this total and this money handed over.
    bool shownFor(Amount saleTotal, Amount handedOver) const
    {
        return stage == Stage::Shown && total == saleTotal && tendered == handedOver;
    }

    friend bool operator==(const ChangeCount&, const ChangeCount&) = default;
};

// The register's two lists as the child sees them, one line a product, with whatever she typed into them:
// the sale as shown and printed. The register shows them and hands back what is typed; checkout hands them
// to the receipt.
struct SaleLists
{
    QString names;
    QString prices;

    friend bool operator==(const SaleLists&, const SaleLists&) = default;
};

struct ShopState
{
    static constexpr int SlotCount = 6;

    qint16 UndoReady = 0; // 1 while the register can take one step back
    Amount LastPrice;     // price of the product added last
    Amount SaleTotal;     // running total of the current sale
    // The sale's lines as data, oldest first: what the product buttons added, whatever was typed into the
    // register's lists around them. Their prices always add up to SaleTotal.
    QList<SaleLine> Lines;
    QList<SaleLine> PrevLines; // Lines as they stood before the last add
    SaleLists Lists;           // the lists as shown, typed text included
    SaleLists PrevLists;       // Lists as they stood before the last add
    Amount Tendered;           // money handed over so far on the change screen
    // Practice: the child counts the change out herself and the character checks it. Kept per shop in
    // pipora.mdb; off unless the shop's file says otherwise.
    bool CountChange = false;
    // The lessons beside it, kept in the same table: a customer comes to the child's shop, and the level each
    // lesson has reached (1..; counting the change, a customer comes, the child pays).
    bool CustomerComes = false;
    std::array<int, 3> LessonLevels{1, 1, 1};
    // Whose levels LessonLevels are: the child chosen on the register (her own levels), or 0, the guest,
    // whose levels are the shop's. The register reads them again whenever another child is chosen.
    qint64 LevelsOf = 0;
    // The customer at the till while CustomerComes is on (customer_lesson.h); none while it is off. The
    // register and the change screen both serve it.
    std::shared_ptr<CustomerLesson::State> Customer;
    // Where the child stands in the counting practice from one sale to the next (counting.h): none until she
    // first counts a change of her own.
    std::shared_ptr<Counting::Practice> Practice;
    ChangeCount Count; // the change of the payment under way

    // The shop's name as the registration screen last put it on the register: the register's banner and
    // the receipt show it.
    QString UserName;

    // Slots are numbered 1..6 as everywhere in the shop.
    QString& ItemName(int k) { return m_itemName.at(index(k)); }
    const QString& ItemName(int k) const { return m_itemName.at(index(k)); }
    Amount& ItemPrice(int k) { return m_itemPrice.at(index(k)); }
    Amount ItemPrice(int k) const { return m_itemPrice.at(index(k)); }
    QString& ItemPicture(int k) { return m_itemPicture.at(index(k)); }
    const QString& ItemPicture(int k) const { return m_itemPicture.at(index(k)); }
    // The reading a parent gave the product, as the voice is handed it (katakana): what the character says
    // instead of the name's own reading. Empty: the name as Open JTalk reads it.
    QString& ItemReading(int k) { return m_itemReading.at(index(k)); }
    const QString& ItemReading(int k) const { return m_itemReading.at(index(k)); }

    // The shop folder (the start directory), decided once from the command line: pipora.mdb, the product
    // pictures the catalogue names by relative paths and the coin pictures are all taken from here.
    QDir StartDir;

private:
    static std::size_t index(int k) { return static_cast<std::size_t>(k - 1); }

    std::array<QString, SlotCount> m_itemName;
    std::array<Amount, SlotCount> m_itemPrice;
    std::array<QString, SlotCount> m_itemPicture;
    std::array<QString, SlotCount> m_itemReading;
};
