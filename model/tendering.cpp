/*
 * Adds up the money handed over, takes the sale's total from it and splits the change into coins
 * and bills. Only AddTendered writes to ShopState; the other functions read it or work on the
 * values passed in. A sum or change outside the amount range becomes a refusal.
 */
#include "tendering.h"

#include "texts.h"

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
    // A gap too wide for an amount still gets a refusal, with a message that names no sum.
    return Refusal{Refusal::Kind::NotEnoughTendered,
                   missing ? texts::shopModel::stillMissing(*missing) : texts::shopModel::MoneyMissing};
}

Outcome<Amount> ComputeChange(const ShopState& m)
{
    if (m.Tendered < m.SaleTotal)
        return NotEnough(m);
    // Can fail even with enough money when the total is negative: 32767 minus -10 does not fit.
    const std::optional<Amount> change = m.Tendered.minus(m.SaleTotal);
    if (!change)
        return changeOutOfRange();
    return *change;
}

std::array<int, TillPieces.size()> PiecesOf(int yen)
{
    std::array<int, TillPieces.size()> pieces{};
    // Taking the largest kind first gives the fewest pieces because each kind divides the next
    // larger one: 380 becomes three 100s, one 50 and three 10s. Zero or less leaves every count at
    // 0.
    for (std::size_t i = pieces.size(); i-- > 0 && yen > 0;) {
        const int kind = TillPieces.at(i);
        pieces.at(i) = yen / kind;
        yen %= kind;
    }
    return pieces;
}

QList<Place> LayoutChange(Amount change)
{
    return LayoutChange(change, QList<int>(TillPieces.begin(), TillPieces.end()));
}

QList<Place> LayoutChange(Amount change, const QList<int>& kinds)
{
    QList<Place> places;
    if (change.value() < 0)
        return places;
    // Largest first, each kind's count; what the kinds cannot make is left over.
    QList<Place> groups;
    int rest = change.value();
    int count = 0;
    for (qsizetype i = kinds.size(); i-- > 0;) {
        const int yen = kinds.at(i);
        if (yen <= 0 || rest < yen)
            continue;
        groups.append(Place{yen, rest / yen});
        count += rest / yen;
        rest %= yen;
    }
    // With 10 as the smallest kind, 385 leaves 5 over, so nothing is laid out rather than a wrong
    // sum.
    if (rest != 0)
        return places;
    // 380 takes seven pieces and gets seven places; 990 would take ten, so its four kinds get one
    // place each, with counts.
    const bool oneEach = count <= PlaceCount;
    for (const Place& group : groups) {
        if (oneEach)
            places.append(QList<Place>(group.count, Place{group.yen, 1}));
        else
            places.append(group);
    }
    return places;
}

Outcome<Amount> ReceiptChange(const ShopState& m)
{
    // A shortage comes back as a negative change here, so FinishSale compares the money with the
    // total before calling this.
    if (const std::optional<Amount> change = m.Tendered.minus(m.SaleTotal))
        return *change;
    return changeOutOfRange();
}

} // namespace Tendering
