#include "shop_model.h"

#include "counting.h"
#include "customer_lesson.h"
#include "sale_tally.h"
#include "tendering.h"
#include "texts.h"

namespace ShopModel {

Outcome<FinishedSale> FinishSale(ShopState& m)
{
    if (m.Tendered < m.SaleTotal)
        return Tendering::NotEnough(m);
    const Outcome<Amount> change = Tendering::ReceiptChange(m);
    if (!change)
        return change.refusal();
    // A count left half done counts as practice too, even with the switch turned off meanwhile.
    // A customer waits for its change to be counted or watched worked out, whatever the level.
    const bool customer = m.Customer && m.Customer->stage == CustomerLesson::Stage::Paying;
    const bool practice = m.CountChange || customer || m.Count.stage == ChangeCount::Stage::Counting;
    if (practice && !m.Count.shownFor(m.SaleTotal, m.Tendered))
        return Refusal{Refusal::Kind::ChangeNotCounted, texts::shopModel::CountFirst};
    const FinishedSale done{.tendered = m.Tendered, .change = *change};
    ClearPayment(m);
    SaleTally::ClearSale(m);
    return done;
}

void ClearPayment(ShopState& m)
{
    m.Tendered = 0;
    Counting::Forget(m);
}

} // namespace ShopModel
