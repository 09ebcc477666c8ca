#include "shop_model.h"

#include "sale_tally.h"
#include "tendering.h"

namespace ShopModel {

Outcome<FinishedSale> FinishSale(ShopState& m)
{
    const Outcome<Amount> change = Tendering::ReceiptChange(m);
    if (!change)
        return change.refusal();
    const FinishedSale done{.tendered = m.Tendered, .change = *change};
    m.Tendered = 0;
    SaleTally::ClearSale(m);
    return done;
}

} // namespace ShopModel
