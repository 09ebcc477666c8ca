#pragma once

// ShopModel: the steps of the shop that touch both the sale (SaleTally) and the payment (Tendering).
//
// Finishing a sale is one operation on ShopState: it answers what the receipt writes for the payment; the
// register then shows SaleTally::EmptySale(). The screens only show the answer.

#include "shop_state.h"

#include <optional>

namespace ShopModel {

struct FinishedSale
{
    Amount tendered; // the money handed over, for the receipt
    Amount change;   // Tendered - SaleTotal whatever its sign, for the receipt
};

// "レシート": takes the payment for the receipt, then clears the money handed over and the sale (lines,
// total, step back), exactly as リセット clears the sale. Nothing, and nothing changed, when the change does
// not fit an amount.
std::optional<FinishedSale> FinishSale(ShopState& m);

} // namespace ShopModel
