#include "counting.h"

#include "customer_lesson.h"
#include "tendering.h"
#include "texts.h"

#include <algorithm>
#include <cstdlib>

namespace Counting {

namespace {

using Stage = ChangeCount::Stage;

bool counting(const ShopState& m)
{
    return m.Count.stage == Stage::Counting;
}

// The change shown, said and laid out as the till does it; the change stands shown from now on.
Calculation shown(ShopState& m, Amount change)
{
    m.Count.stage = Stage::Shown;
    m.Count.countedRight = false;
    Calculation out;
    out.change = change;
    out.changeText = change.spaced();
    out.speech = texts::changeScreen::changeIs(change);
    out.places = Tendering::LayoutChange(change);
    return out;
}

Calculation countIt(const ShopState& m)
{
    Calculation out;
    out.change = m.Count.change;
    out.changeText = texts::changeScreen::Unknown;
    out.speech = texts::changeScreen::CountTheChange;
    out.counting = true;
    return out;
}

} // namespace

View ViewOf(const ChangeCount& count)
{
    switch (count.stage) {
    case Stage::None:
        return View::HandingOver;
    case Stage::Counting:
        return View::Counting;
    case Stage::Shown:
        return count.countedRight ? View::CountedRight : View::LaidOut;
    }
    Q_UNREACHABLE();
}

Outcome<Calculation> Calculate(ShopState& m)
{
    const Outcome<Amount> change = Tendering::ComputeChange(m);
    if (!change)
        return change.refusal();

    ChangeCount& count = m.Count;
    const bool sameChange = count.stage != Stage::None && count.total == m.SaleTotal &&
                            count.tendered == m.Tendered && count.change == *change;
    if (!sameChange) {
        count = ChangeCount{};
        count.change = *change;
        count.total = m.SaleTotal;
        count.tendered = m.Tendered;
        // A customer's change is the child's to count too, once she is past watching it worked out.
        const bool childCounts = m.CountChange || (m.Customer && CustomerLesson::ChildCounts(*m.Customer));
        count.stage = childCounts ? Stage::Counting : Stage::None;
    }
    if (count.stage == Stage::Counting)
        return countIt(m);
    return shown(m, *change);
}

std::optional<Calculation> ShowAnswer(ShopState& m)
{
    if (!counting(m))
        return std::nullopt;
    return shown(m, m.Count.change);
}

int pieceIndex(int yen)
{
    const auto& pieces = ChangeCount::Pieces;
    const auto it = std::find(pieces.begin(), pieces.end(), yen);
    return it == pieces.end() ? -1 : int(it - pieces.begin());
}

Outcome<Amount> Put(ShopState& m, int yen)
{
    ChangeCount& count = m.Count;
    const int i = pieceIndex(yen);
    if (!counting(m) || i < 0)
        return count.traySum;
    const std::optional<Amount> sum = count.traySum.plus(static_cast<qint16>(yen));
    if (!sum)
        return Refusal{Refusal::Kind::TrayOutOfRange, texts::shopModel::TrayTooFull};
    ++count.tray.at(i);
    count.traySum = *sum;
    return *sum;
}

Amount TakeBack(ShopState& m, int yen)
{
    ChangeCount& count = m.Count;
    const int i = pieceIndex(yen);
    if (!counting(m) || i < 0 || count.tray.at(i) == 0)
        return count.traySum;
    // A sum of pieces in range less one of them stays in range.
    --count.tray.at(i);
    count.traySum = static_cast<qint16>(count.traySum.value() - yen);
    return count.traySum;
}

std::optional<Check> CheckTray(ShopState& m)
{
    ChangeCount& count = m.Count;
    if (!counting(m))
        return std::nullopt;
    // Change and tray both lie in 0..32767, so their difference fits.
    const int difference = count.traySum.value() - count.change.value();
    Check out;
    out.difference = static_cast<qint16>(std::abs(difference));
    if (difference == 0) {
        out.result = Check::Result::Exact;
        out.speech = texts::changeScreen::countedRight(count.change);
        out.changeText = count.change.spaced();
        count.stage = Stage::Shown;
        count.countedRight = true;
    } else if (difference < 0) {
        out.result = Check::Result::TooLittle;
        out.speech = texts::shopModel::stillMissing(out.difference);
        out.changeText = texts::changeScreen::Unknown;
    } else {
        out.result = Check::Result::TooMuch;
        out.speech = texts::changeScreen::tooMuch(out.difference);
        out.changeText = texts::changeScreen::Unknown;
    }
    return out;
}

void Forget(ShopState& m)
{
    m.Count = ChangeCount{};
}

} // namespace Counting
