#include "tendering.h"

#include "texts.h"

#include <numeric>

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

Outcome<Amount> ComputeChange(const ShopState& m)
{
    if (m.Tendered < m.SaleTotal)
        return NotEnough(m);
    const std::optional<Amount> change = m.Tendered.minus(m.SaleTotal);
    if (!change)
        return changeOutOfRange();
    return *change;
}

std::array<int, ChangeCount::Pieces.size()> PiecesOf(int yen)
{
    std::array<int, ChangeCount::Pieces.size()> pieces{};
    for (std::size_t i = pieces.size(); i-- > 0 && yen > 0;) {
        const int kind = ChangeCount::Pieces.at(i);
        pieces.at(i) = yen / kind;
        yen %= kind;
    }
    return pieces;
}

QList<Place> LayoutChange(Amount change)
{
    QList<Place> places;
    if (change.value() < 0)
        return places;
    const std::array<int, ChangeCount::Pieces.size()> pieces = PiecesOf(change.value());
    const bool oneEach = std::accumulate(pieces.begin(), pieces.end(), 0) <= PlaceCount;
    for (std::size_t i = pieces.size(); i-- > 0;) {
        const int yen = ChangeCount::Pieces.at(i);
        if (pieces.at(i) == 0)
            continue;
        if (oneEach)
            places.append(QList<Place>(pieces.at(i), Place{yen, 1}));
        else
            places.append(Place{yen, pieces.at(i)});
    }
    return places;
}

Outcome<Amount> ReceiptChange(const ShopState& m)
{
    if (const std::optional<Amount> change = m.Tendered.minus(m.SaleTotal))
        return *change;
    return changeOutOfRange();
}

} // namespace Tendering
