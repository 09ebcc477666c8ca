#include "counting.h"

#include "customer_lesson.h"
#include "lessons.h"
#include "tendering.h"
#include "texts.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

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

// The answer as こたえ shows it in practice: laid out, and said as a shopkeeper counts it on in the money the
// tray offered.
Calculation answered(ShopState& m)
{
    const ChangeCount count = m.Count;
    Calculation out = shown(m, count.change);
    const std::optional<Lessons::CountingOn> on = Lessons::CountOn(count.total, count.tendered, count.kinds);
    out.speech =
        texts::lessons::ChangeCountedOn + (on ? on->speech : texts::changeScreen::changeIs(count.change));
    return out;
}

// The counting practice's progress for a new count: afresh at the menu's level when another level was
// chosen there or another child plays, the runs kept otherwise.
Practice& practiceFor(ShopState& m)
{
    const int chosen = Lessons::LevelNumbered(m.LessonLevels.at(CountingLesson)).number;
    if (!m.Practice)
        m.Practice = std::make_shared<Practice>();
    Practice& practice = *m.Practice;
    if (practice.progress.level != chosen || practice.of != m.LevelsOf)
        practice = Practice{.progress = Lessons::Progress{.level = chosen}, .of = m.LevelsOf};
    // A count left unfinished (クリア, another total) was no try of this one.
    practice.progress.missesOnTask = 0;
    return practice;
}

// A try of the practice's count under way; nothing for a customer's count. A level moved stands in the menu
// while the same child plays.
std::optional<Practised> practise(ShopState& m, bool right)
{
    if (m.Count.practiceLevel == 0 || !m.Practice)
        return std::nullopt;
    Practice& practice = *m.Practice;
    const Practised out{Lessons::Record(practice.progress, right), practice.of};
    if (out.tried.move != Lessons::Move::Stay && practice.of == m.LevelsOf)
        m.LessonLevels.at(CountingLesson) = out.tried.level;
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
            // The level the child counts at: the customer's, or the counting practice's own.
            const bool customer = m.Customer && CustomerLesson::ChildCounts(*m.Customer);
            const Lessons::Level& level = customer ? CustomerLesson::LevelOf(*m.Customer)
                                                   : Lessons::LevelNumbered(practiceFor(m).progress.level);
            count.kinds = Lessons::TrayMoney(level, change->value());
            count.fewestAsked = level.fewestPieces;
            count.practiceLevel = customer ? 0 : level.number;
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
    if (m.Count.practiceLevel == 0 || !m.Practice)
        return shown(m, m.Count.change);
    // こたえ ends the task as missed, as a second miss would.
    std::optional<Practised> practised;
    do
        practised = practise(m, false);
    while (!practised->tried.taskDone);
    Calculation out = answered(m);
    out.practised = practised;
    return out;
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
    // The test for i < 0 must come before tray.at(i), which needs a valid index.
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
    out.practised = practise(m, checked->right());
    if (out.practised && out.practised->tried.showAnswer) {
        out.answer = answered(m);
        out.changeText = out.answer->changeText;
    }
    return out;
}

void Forget(ShopState& m)
{
    m.Count = ChangeCount{};
}

} // namespace Counting
