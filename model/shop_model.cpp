#include "shop_model.h"

#include "sale_tally.h"
#include "tendering.h"

namespace ShopModel {

std::optional<FinishedSale> FinishSale(ShopState& m)
{
    const std::optional<Amount> change = Tendering::ReceiptChange(m);
    if (!change)
        return std::nullopt;
    const FinishedSale done{.tendered = m.Tendered, .change = *change};
    m.Tendered = 0;
    SaleTally::ClearSale(m);
    return done;
}

} // namespace ShopModel
