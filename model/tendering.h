#pragma once

// Tendering: the arithmetic behind the change screen.
//
// Money handed over adds to ShopState::Tendered; the change is Tendered - SaleTotal; the change is laid out
// as coins in the nine slots of the change screen's 3 x 3 grid, each slot taking only the coins of its row of
// SlotCoins, largest first. Results come back as values; nothing here knows about widgets.

#include "outcome.h"
#include "shop_state.h"

#include <QList>

#include <array>
#include <optional>

namespace Tendering {

// The money a child can hand over: five coins and the 1000-yen bill.
inline constexpr std::array<int, 6> Money = {5, 10, 50, 100, 500, 1000};

// A change above this is not laid out at all.
inline constexpr int LayoutLimit = 1000;

// The coins each of the nine slots accepts, in the order tried. Only slot 1 takes a 500-yen coin, slot 6
// no 100-yen coin, slots 7 to 9 only 10-yen coins; every slot takes 10, so filled slots never leave a gap.
inline constexpr int SlotCount = 9;
inline const std::array<QList<int>, SlotCount> SlotCoins = {{
    {500, 100, 50, 10},
    {100, 50, 10},
    {100, 50, 10},
    {100, 50, 10},
    {100, 50, 10},
    {50, 10},
    {10},
    {10},
    {10},
}};

// Adds one piece of money to Tendered and answers the new Tendered. Refused (TenderedOutOfRange) when the
// sum would leave the amount range: Tendered unchanged.
Outcome<Amount> AddTendered(ShopState& m, Amount money);

// Works out the change of the sale, leaves it in ChangeLeft for LayoutChange and answers it. Refused, with
// nothing changed, when Tendered < SaleTotal (NotEnough) or when the difference does not fit an amount
// (ChangeOutOfRange).
Outcome<Amount> ComputeChange(ShopState& m);

// The refusal of a step that needs the whole total handed over (NotEnoughTendered): its message says how
// much is still missing, as the character says it ("あと 100円 たりないよ").
Refusal NotEnough(const ShopState& m);

// Lays ChangeLeft out as coins: the coins of slots 1, 2, ... in order (at most nine), each subtracted from
// ChangeLeft. A change above LayoutLimit places nothing and stays in ChangeLeft.
QList<int> LayoutChange(ShopState& m);

// The change written on the receipt, Tendered - SaleTotal, whatever its sign. Refused (ChangeOutOfRange) when
// it does not fit an amount.
Outcome<Amount> ReceiptChange(const ShopState& m);

} // namespace Tendering
