/*
 * Turns each sale step into new shop fields and the texts to show. An add saves its price and the
 * lists as they stood; a step back uses them up, so only the latest add can be undone.
 */
#include "sale_tally.h"

#include "texts.h"

namespace SaleTally {

TallyOutput AddItem(ShopState& m, int k, const QString& shownNames, const QString& shownPrices)
{
    const Amount price = m.ItemPrice(k);
    // With 32700 on the total, a price of 100 passes 32767, and the add ends before any field is
    // written.
    const std::optional<Amount> total = m.SaleTotal.plus(price);
    if (!total)
        return TallyOutput{.outOfRange = true};

    TallyOutput out;
    out.Speech = m.ItemName(k) + texts::withYen(price);
    m.LastPrice = price;
    m.SaleTotal = *total;
    out.TotalText = total->spaced();
    m.PrevNameList = shownNames;
    m.PrevPriceList = shownPrices;
    out.NamesText = m.PrevNameList + m.ItemName(k) + LineEnd;
    out.PricesText = m.PrevPriceList + texts::withYen(price, texts::Sign::Plain) + LineEnd;
    m.UndoReady = 1;
    return out;
}

TallyOutput StepBack(ShopState& m)
{
    if (m.UndoReady == 0)
        return {};
    const std::optional<Amount> total = m.SaleTotal.minus(m.LastPrice);
    if (!total)
        return TallyOutput{.outOfRange = true};

    TallyOutput out;
    out.Speech = QStringLiteral("ひとつもどります");
    out.TotalText = total->plain();
    out.NamesText = m.PrevNameList;
    out.PricesText = m.PrevPriceList;
    // A second step back in a row finds 0 and returns an empty output.
    m.UndoReady = 0;
    m.SaleTotal = *total;
    return out;
}

TallyOutput ResetSale(ShopState& m)
{
    TallyOutput out;
    out.Speech = QStringLiteral("リセットします");
    out.TotalText = Amount(0).plain();
    // An empty but set text clears the list; an unset one would leave it unchanged.
    out.NamesText = QString();
    out.PricesText = QString();
    m.SaleTotal = 0;
    m.UndoReady = 0;
    return out;
}

} // namespace SaleTally
