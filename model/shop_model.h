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
    Amount change;   // Tendered - SaleTotal, for the receipt: the change as it was shown or counted
};

// "レシート": takes the payment for the receipt, then clears the payment (ClearPayment) and the sale (lines,
// total, step back), exactly as リセット clears the sale. Refused, with nothing changed, when too little was
// handed over (NotEnoughTendered, saying how much is missing: a receipt never shows a change below 0), when
// the change does not fit an amount (ChangeOutOfRange), or in practice while the change for this total and
// this money has not been counted right or shown as the answer (ChangeNotCounted).
Outcome<FinishedSale> FinishSale(ShopState& m);

// "クリア" and the end of a sale: no money handed over, no change worked out or counted.
void ClearPayment(ShopState& m);

} // namespace ShopModel
