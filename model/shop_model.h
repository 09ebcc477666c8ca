#pragma once

// ShopModel: the steps of the shop that touch both the sale (SaleTally) and the payment (Tendering).
//
// Finishing a sale is one operation on ShopState: it answers what the receipt writes for the payment; the
// register then shows SaleTally::EmptySale(). The screens only show the answer.

#include "outcome.h"
#include "shop_state.h"

namespace ShopModel {

struct FinishedSale
{
    Amount tendered; // the money handed over, for the receipt
    Amount change;   // Tendered - SaleTotal whatever its sign, for the receipt
};

// "レシート": takes the payment for the receipt, then clears the money handed over and the sale (lines,
// total, step back), exactly as リセット clears the sale. Refused (ChangeOutOfRange), with nothing changed,
// when the change does not fit an amount.
Outcome<FinishedSale> FinishSale(ShopState& m);

} // namespace ShopModel
