#include "tendering.h"

#include <algorithm>

namespace Tendering {

std::optional<Amount> AddTendered(ShopState& m, Amount money)
{
    const std::optional<Amount> sum = m.Tendered.plus(money);
    if (sum)
        m.Tendered = *sum;
    return sum;
}

ChangeAnswer ComputeChange(ShopState& m)
{
    if (m.Tendered < m.SaleTotal)
        return {ChangeAnswer::TooLittle, {}};
    const std::optional<Amount> change = m.Tendered.minus(m.SaleTotal);
    if (!change)
        return {ChangeAnswer::OutOfRange, {}};
    m.ChangeLeft = *change;
    return {ChangeAnswer::Change, *change};
}

QList<int> LayoutChange(ShopState& m)
{
    QList<int> coins;
    if (m.ChangeLeft.value() > LayoutLimit)
        return coins;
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

std::optional<Amount> ReceiptChange(const ShopState& m)
{
    return m.Tendered.minus(m.SaleTotal);
}

} // namespace Tendering
