/*
 * Keeps the running sale in ShopState and answers each step with the texts to say and show. An add
 * checks the new total first, then copies the lines and lists before appending, so that one later
 * step back can restore them. Clearing the sale switches that step back off.
 */
#include "sale_tally.h"

#include "texts.h"

namespace SaleTally {

Outcome<TallyOutput> AddItem(ShopState& m, int k)
{
    return AddItem(m, k, m.ItemPrice(k));
}

Outcome<TallyOutput> AddItem(ShopState& m, int k, Amount price)
{
    const std::optional<Amount> total = m.SaleTotal.plus(price);
    if (!total)
        return Refusal{Refusal::Kind::TotalOutOfRange, texts::shopModel::TotalTooLarge};

    TallyOutput out;
    out.Speech = m.ItemName(k) + texts::withYen(price);
    if (!m.ItemReading(k).isEmpty())
        out.Spoken = m.ItemReading(k) + texts::withYen(price);
    m.LastPrice = price;
    m.SaleTotal = *total;
    out.TotalText = total->spaced();
    // Copied before the new line goes in, because StepBack returns to this state; text typed since
    // the previous add is part of the copy.
    m.PrevLists = m.Lists;
    m.PrevLines = m.Lines;
    m.Lines.append(SaleLine{m.ItemName(k), price});
    m.Lists.names += m.ItemName(k) + LineEnd;
    m.Lists.prices += texts::withYen(price, texts::Sign::Plain) + LineEnd;
    out.NamesText = m.Lists.names;
    out.PricesText = m.Lists.prices;
    m.UndoReady = 1;
    return out;
}

void Typed(ShopState& m, const SaleLists& shown)
{
    m.Lists = shown;
}

Outcome<TallyOutput> StepBack(ShopState& m)
{
    if (m.UndoReady == 0)
        return TallyOutput{};
    // LastPrice is the price really added, which in a lesson may differ from the slot's own: 500
    // after an add of 120 goes back to 380.
    const std::optional<Amount> total = m.SaleTotal.minus(m.LastPrice);
    if (!total)
        return Refusal{Refusal::Kind::StepBackOutOfRange, texts::shopModel::CannotStepBack};

    TallyOutput out;
    out.Speech = QStringLiteral("ひとつもどります");
    out.TotalText = total->plain();
    m.UndoReady = 0;
    m.SaleTotal = *total;
    m.Lines = m.PrevLines;
    // The whole lists are put back, so text typed after the last add goes too.
    m.Lists = m.PrevLists;
    out.NamesText = m.Lists.names;
    out.PricesText = m.Lists.prices;
    return out;
}

TallyOutput EmptySale()
{
    TallyOutput out;
    out.TotalText = Amount(0).plain();
    out.NamesText = QString();
    out.PricesText = QString();
    return out;
}

TallyOutput ClearSale(ShopState& m)
{
    m.SaleTotal = 0;
    m.Lines.clear();
    m.Lists = SaleLists{};
    // LastPrice and the saved lines and lists keep their old values; this 0 is what stops StepBack
    // from using them.
    m.UndoReady = 0;
    return EmptySale();
}

TallyOutput ResetSale(ShopState& m)
{
    TallyOutput out = ClearSale(m);
    out.Speech = QStringLiteral("リセットします");
    return out;
}

} // namespace SaleTally
