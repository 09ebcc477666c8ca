/*
 * Does the sums for money and change on ShopState. ComputeChange fills ChangeLeft and LayoutChange
 * spends it, so laying out twice without a refill sees only the remainder. ReceiptChange subtracts
 * afresh and does not depend on ChangeLeft.
 */
#include "tendering.h"

#include "texts.h"

#include <algorithm>

namespace Tendering {

namespace {

Refusal changeOutOfRange()
{
    return Refusal{Refusal::Kind::ChangeOutOfRange, texts::shopModel::ChangeTooLarge};
}

} // namespace

Outcome<Amount> AddTendered(ShopState& m, Amount money)
{
    const std::optional<Amount> sum = m.Tendered.plus(money);
    if (!sum)
        return Refusal{Refusal::Kind::TenderedOutOfRange, texts::shopModel::TooMuchMoney};
    m.Tendered = *sum;
    return *sum;
}

Refusal NotEnough(const ShopState& m)
{
    const std::optional<Amount> missing = m.SaleTotal.minus(m.Tendered);
    return Refusal{Refusal::Kind::NotEnoughTendered,
                   missing ? texts::shopModel::stillMissing(*missing) : texts::shopModel::MoneyMissing};
}

Outcome<Amount> ComputeChange(ShopState& m)
{
    if (m.Tendered < m.SaleTotal)
        return NotEnough(m);
    // With Tendered at least SaleTotal, only a negative total can overflow this: 1000 less -32000
    // is 33000.
    const std::optional<Amount> change = m.Tendered.minus(m.SaleTotal);
    if (!change)
        return changeOutOfRange();
    m.ChangeLeft = *change;
    return *change;
}

QList<int> LayoutChange(ShopState& m)
{
    QList<int> coins;
    if (m.ChangeLeft.value() > LayoutLimit)
        return coins;
    // A change of 685 gives 500, 100, 50, 10, 10, 10 in slots 1 to 6. Slot 7 finds no coin for the
    // last 5, so the loop stops and 5 stays in ChangeLeft.
    for (const QList<int>& accepted : SlotCoins) {
        const int left = m.ChangeLeft.value();
        const auto coin = std::find_if(accepted.begin(), accepted.end(), [left](int c) { return left >= c; });
        if (coin == accepted.end())
            break;
        m.ChangeLeft = static_cast<qint16>(left - *coin);
        coins.append(*coin);
    }
    return coins;
}

Outcome<Amount> ReceiptChange(const ShopState& m)
{
    if (const std::optional<Amount> change = m.Tendered.minus(m.SaleTotal))
        return *change;
    return changeOutOfRange();
}

} // namespace Tendering
