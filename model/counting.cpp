#include "counting.h"

#include "customer_lesson.h"
#include "lessons.h"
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
    // A count's answer in the money its tray offered; the till's own money otherwise.
    out.places = m.Count.kinds.isEmpty() ? Tendering::LayoutChange(change)
                                         : Tendering::LayoutChange(change, m.Count.kinds);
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
        if (childCounts) {
            // The level the child counts at: the customer's, or the counting practice's own in the menu.
            const Lessons::Level& level = m.Customer && CustomerLesson::ChildCounts(*m.Customer)
                                              ? CustomerLesson::LevelOf(*m.Customer)
                                              : Lessons::LevelNumbered(m.LessonLevels.at(CountingLesson));
            count.kinds = Lessons::TrayMoney(level, change->value());
            count.fewestAsked = level.fewestPieces;
        }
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

Lessons::Level TrayLevel(const ChangeCount& count)
{
    Lessons::Level level;
    level.money = count.kinds;
    level.fewestPieces = count.fewestAsked;
    return level;
}

bool Offered(const ChangeCount& count, int yen)
{
    return pieceIndex(yen) >= 0 && count.kinds.contains(yen);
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
    if (!counting(m) || !Offered(count, yen))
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
    Lessons::Pieces pieces{};
    for (std::size_t i = 0; i < ChangeCount::Pieces.size(); ++i)
        pieces.at(std::size_t(Lessons::moneyIndex(ChangeCount::Pieces.at(i)))) = count.tray.at(i);
    // The tray's sum is an amount (Put keeps it one), so the check is never refused.
    const Outcome<Lessons::Check> checked = Lessons::CheckChange(count.change, TrayLevel(count), pieces);
    if (!checked)
        return std::nullopt;
    Check out;
    out.difference = checked->difference;
    out.speech = checked->speech;
    out.changeText = texts::changeScreen::Unknown;
    switch (checked->result) {
    case Lessons::Check::Result::Right:
        out.result = Check::Result::Exact;
        out.changeText = count.change.spaced();
        count.stage = Stage::Shown;
        count.countedRight = true;
        break;
    case Lessons::Check::Result::TooLittle:
        out.result = Check::Result::TooLittle;
        break;
    case Lessons::Check::Result::TooMuch:
        out.result = Check::Result::TooMuch;
        break;
    case Lessons::Check::Result::NotFewest:
        out.result = Check::Result::NotFewest;
        break;
    }
    return out;
}

void Forget(ShopState& m)
{
    m.Count = ChangeCount{};
}

} // namespace Counting
