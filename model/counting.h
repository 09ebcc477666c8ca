#pragma once

// Counting: "けいさん" and, in practice, the change the child counts out herself.
//
// With ShopState::CountChange off, けいさん works the change out, shows it, says it and lays it out as coins.
// With it on, けいさん keeps the change to itself ("？") and the child builds it in a tray from the pieces of
// ChangeCount::Pieces that her level offers (the counting practice's level in the menu, or the customer's:
// Lessons::TrayMoney): each piece put in or taken back changes the tray's sum, which the character says;
// "できた" checks the tray against the change as the lessons check a change (too little, too much, and at
// the levels that ask for it not the fewest pieces of the offered money), and "こたえ" shows the change as
// the till would have, in the offered money. Either
// way ShopState::Count remembers the change and what it was worked out for, so that a receipt in practice
// waits until the change was counted right or shown (ShopModel::FinishSale).
//
// The counting practice's level grows with the child as the lessons' levels do (Lessons::Record, kept in
// ShopState::Practice from one sale to the next): one sale's change counted is a task, each できた that is
// not right a miss, and こたえ ends the task as missed. The second miss shows the answer as こたえ does, said
// as a shopkeeper counts it on; three tasks right at the first try in a row move the level up, three missed
// in a row down. The level reached stands in ShopState::LessonLevels for the menu and the next sale's tray;
// the screen keeps it for whoever plays (LessonLevels::save).
//
// Like the sale, everything here works on a ShopState and answers data: the texts to show and the words to
// say. Nothing here knows about widgets.

#include "lessons.h"
#include "outcome.h"
#include "shop_state.h"
#include "tendering.h"

#include <QList>
#include <QString>

#include <optional>

namespace Counting {

// Where the child stands in the counting practice, and whose progress it is.
struct Practice
{
    Lessons::Progress progress;
    qint64 of = 0; // ShopState::LevelsOf when it began: the chosen child, or 0, the guest
};

// A try of the counting practice as its level counts it, and whose level that is.
struct Practised
{
    Lessons::Tried tried;
    qint64 child = 0;
};

// What the change screen shows and says after けいさん or こたえ.
struct Calculation
{
    Amount change;
    QString changeText; // the change display: the change in the spaced form, or "？" while the child counts
    QString speech;     // what the character says
    bool counting = false; // the child counts the change out in the tray; no money is laid out
    QList<Tendering::Place>
        places; // otherwise the money of the grid's places 1, 2, ... (Tendering::LayoutChange)
    std::optional<Practised> practised; // こたえ in the counting practice: the task missed
};

// What the change screen shows for the payment under way; decided by the count alone.
enum class View
{
    HandingOver,  // the money to hand over; no change worked out
    Counting,     // the drawer and the tray: the child counts the change out
    LaidOut,      // the change laid out in the grid, as the till works it out
    CountedRight, // the tray as the child counted it right, no longer to be changed
};
View ViewOf(const ChangeCount& count);

// "けいさん". Refused, with nothing changed, when too little was handed over (NotEnoughTendered, saying how
// much is missing) or the change does not fit an amount (ChangeOutOfRange). In practice a count under way
// for the same total and money goes on as it is, the tray kept; a change already shown is shown again. A new
// count of the practice is a task at the practice's level: the menu's (ShopState::LessonLevels), where the
// progress starts afresh when another level was chosen or another child plays.
Outcome<Calculation> Calculate(ShopState& m);

// "こたえ": while the child counts, the change shown as the till works it out (the tray stays as it is).
// In the counting practice the task counts as missed and the answer is said counted on ("おつりは こうやって
// かぞえるよ。380円に 20円で 400円、…"). Nothing while no count is under way.
std::optional<Calculation> ShowAnswer(ShopState& m);

// Where ShopState::LessonLevels keeps the counting practice's level (then the customer's, the paying's).
inline constexpr std::size_t CountingLesson = 0;

// The level a count is checked at: the money its tray offers, and whether it asks for the fewest pieces.
Lessons::Level TrayLevel(const ChangeCount& count);
// Whether the count's tray offers pieces of `yen`.
bool Offered(const ChangeCount& count, int yen);

// Index of `yen` in ChangeCount::Pieces, or -1.
int pieceIndex(int yen);

// One piece of `yen` into the tray, while the child counts; answers the tray's new sum. Refused
// (TrayOutOfRange), with the tray unchanged, when the sum would leave the amount range. Nothing changes, and
// the sum as it stands is answered, for a piece the count's tray does not offer or while no count is under
// way.
Outcome<Amount> Put(ShopState& m, int yen);
// One piece of `yen` taken back out of the tray; answers the tray's new sum. Nothing changes while the tray
// has no such piece or no count is under way.
Amount TakeBack(ShopState& m, int yen);

// "できた": the tray checked against the change.
struct Check
{
    enum class Result
    {
        Exact,     // counted right: the change is shown and the receipt can be made
        TooLittle, // `difference` yen still missing; the child goes on
        TooMuch,   // `difference` yen too many; the child goes on
        NotFewest, // it adds up, but the level asks for fewer pieces; the child goes on
    };
    Result result;
    Amount difference;
    QString speech;
    QString changeText; // the change display after the check: the change once right (or shown), "？" before
    // The counting practice: the try as the level counts it; after the second miss on the task, the answer
    // shown as こたえ shows it (the count then stands shown).
    std::optional<Practised> practised;
    std::optional<Calculation> answer;
};
// Nothing while no count is under way.
std::optional<Check> CheckTray(ShopState& m);

// The change worked out so far is dropped, tray and all (クリア, another total): handing over goes on.
void Forget(ShopState& m);

} // namespace Counting
