#pragma once

// Tendering: the arithmetic behind the change screen.
//
// Money handed over adds to ShopState::Tendered; the change is Tendered - SaleTotal; the change is laid out
// as money in the nine places of the change screen's 3 x 3 grid, in the fewest pieces of the till's money
// (TillPieces: 1000-yen bills and 500, 100, 50, 10, 5 and 1-yen coins) or, for a count's answer, of the kinds
// its tray offered, so the pictures always add up to the change. Results come back as values; nothing here
// knows about widgets.

#include "outcome.h"
#include "shop_state.h"

#include <QList>

#include <array>
#include <optional>

namespace Tendering {

// The money a child can hand over: five coins and the 1000-yen bill.
inline constexpr std::array<int, 6> Money = {5, 10, 50, 100, 500, 1000};

// The places of the change screen's grid, numbered 1 to 9 in reading order. Each kind of money grouped in a
// place of its own always fits.
inline constexpr int PlaceCount = 9;
static_assert(ChangeCount::Pieces.size() <= PlaceCount);

// One place of the laid-out change: `count` pieces of `yen`, shown as one picture of that money (marked
// "×count" when it stands for more than one).
struct Place
{
    int yen = 0;
    int count = 0;

    friend bool operator==(const Place&, const Place&) = default;
};

// The till's money for laying change out, smallest first: the coins and the 1000-yen bill. The practice
// tray's larger bills (ChangeCount::Pieces) belong to the lessons' top levels, which lay out in their own.
inline constexpr std::array<int, 7> TillPieces = {1, 5, 10, 50, 100, 500, 1000};

// The fewest pieces that make `yen` (0 to 32767), counted by kind in the order of TillPieces.
std::array<int, TillPieces.size()> PiecesOf(int yen);

// Adds one piece of money to Tendered and answers the new Tendered. Refused (TenderedOutOfRange) when the
// sum would leave the amount range: Tendered unchanged.
Outcome<Amount> AddTendered(ShopState& m, Amount money);

// Works out the change of the sale, Tendered - SaleTotal. Refused when Tendered < SaleTotal (NotEnough) or
// when the difference does not fit an amount (ChangeOutOfRange).
Outcome<Amount> ComputeChange(const ShopState& m);

// The refusal of a step that needs the whole total handed over (NotEnoughTendered): its message says how
// much is still missing, as the character says it ("あと 100円 たりないよ").
Refusal NotEnough(const ShopState& m);

// Lays `change` out in places 1, 2, ... (at most PlaceCount), largest money first: every piece of
// PiecesOf(change) in a place of its own when they all fit, otherwise each kind in one place with its count.
// A change below 0 (too little money) places nothing.
QList<Place> LayoutChange(Amount change);
// The same in the kinds `kinds` (values of ChangeCount::Pieces, smallest first; each kind divides the larger
// ones, as the yen's money does, so the largest first are the fewest): a count's answer laid out in the
// money its tray offered. Nothing is laid out when the kinds cannot make the change.
QList<Place> LayoutChange(Amount change, const QList<int>& kinds);

// The change written on the receipt, Tendered - SaleTotal, whatever its sign. Refused (ChangeOutOfRange) when
// it does not fit an amount.
Outcome<Amount> ReceiptChange(const ShopState& m);

} // namespace Tendering
