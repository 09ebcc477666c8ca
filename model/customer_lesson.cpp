/*
 * Carries one customer's visit as stage changes on a State: Checkout moves Asking to Paying, a
 * right count, a shown answer or Watched moves Paying to Served, and Leave moves Served to Away.
 * What is still wanted is not stored but worked out from the task's items less the slots in
 * `taken`. The change and the tray live in ShopState::Count, so on the change screen HandOver sets
 * the money, Counting::Calculate starts the count, and only then can CheckTray or ShowAnswer act.
 * Apart from Arrive, a step called at the wrong stage changes nothing.
 */
#include "customer_lesson.h"

#include "counting.h"
#include "texts.h"

#include <algorithm>

namespace CustomerLesson {

namespace {

QStringList namesOf(const QList<Lessons::Item>& items)
{
    QStringList names;
    for (const Lessons::Item& item : items)
        names << item.name;
    return names;
}

// The tray as the lessons count pieces: ChangeCount::Pieces are all kinds of Lessons::Money.
Lessons::Pieces piecesOf(const ChangeCount& count)
{
    // Both arrays hold counts by position, but in different lists, so each count is moved over by
    // its kind of money and not by its index.
    Lessons::Pieces pieces{};
    for (std::size_t i = 0; i < ChangeCount::Pieces.size(); ++i)
        pieces.at(std::size_t(Lessons::moneyIndex(ChangeCount::Pieces.at(i)))) = count.tray.at(i);
    return pieces;
}

bool counting(const State& state, const ShopState& shop)
{
    // Both stages are needed: before けいさん the customer already pays but no count runs, and once
    // the change is shown a further できた must not be recorded as another try.
    return state.stage == Stage::Paying && shop.Count.stage == ChangeCount::Stage::Counting;
}

// The answer laid out by the till, said as a shopkeeper counts it on.
Checked answer(State& state, ShopState& shop, const Lessons::Tried& tried)
{
    Checked out;
    out.tried = tried;
    out.served = true;
    out.answerShown = true;
    state.stage = Stage::Served;
    // Needs the count still under way, since this call moves it to Shown. A customer's count has
    // practiceLevel 0, so the counting practice records nothing; the try was recorded by the
    // caller and comes in as `tried`.
    out.laidOut = Counting::ShowAnswer(shop);
    // Said in the money the tray offered, as the answer is laid out.
    const std::optional<Lessons::CountingOn> on =
        Lessons::CountOn(shop.SaleTotal, shop.Tendered, Counting::TrayLevel(shop.Count).money);
    out.speech = texts::lessons::ChangeCountedOn +
                 (on ? on->speech : texts::changeScreen::changeIs(shop.Count.change));
    return out;
}

} // namespace

bool Watching(const Lessons::Level& level)
{
    // Levels 1 and 2 of the table; level 3 is the first where the child counts.
    return level.band == 1 && level.step <= 2;
}

const Lessons::Level& LevelOf(const State& state)
{
    return Lessons::LevelNumbered(state.progress.level);
}

Lessons::Level TrayLevel(const Lessons::Level& level)
{
    // A copy, because `level` may be an entry of the shared table.
    Lessons::Level tray = level;
    tray.money.removeIf([](int yen) {
        return std::find(ChangeCount::Pieces.begin(), ChangeCount::Pieces.end(), yen) ==
               ChangeCount::Pieces.end();
    });
    return tray;
}

QString Arrive(State& state, const QList<Lessons::Product>& products, int level,
               Lessons::RandomSource& random)
{
    const Lessons::Level& at = Lessons::LevelNumbered(level);
    // Compared with the number after clamping, so a level past the table does not reset the
    // progress at every arrival. The caller has to pass on a level that Record moved, or the
    // progress starts again at the old one.
    if (state.progress.level != at.number)
        state.progress = Lessons::Progress{.level = at.number};
    if (state.round.over)
        state.round = Lessons::Round{};
    state.task = Lessons::MakeTask(Lessons::Lesson::Customer, products, at, random);
    state.taken.clear();
    state.stage = Stage::Asking;
    return texts::lessons::CustomerHello + state.task.request;
}

QList<Lessons::Item> StillWanted(const State& state)
{
    QList<Lessons::Item> wanted;
    for (const Lessons::Item& item : state.task.items)
        if (!state.taken.contains(item.slot))
            wanted << item;
    return wanted;
}

Amount PriceOf(const State& state, int k, Amount shopPrice)
{
    for (const Lessons::Item& item : state.task.items)
        if (item.slot == k)
            return item.price;
    return shopPrice;
}

Pressed Press(State& state, int k)
{
    Pressed out;
    if (state.stage != Stage::Asking)
        return out;
    const QList<Lessons::Item> wanted = StillWanted(state);
    const bool asked =
        std::any_of(wanted.begin(), wanted.end(), [k](const Lessons::Item& item) { return item.slot == k; });
    // A second press of a product already taken lands here too, so `taken` holds no slot twice.
    // The refused slot is not added: taking it off the sale must not go through SteppedBack, which
    // would drop the last wanted product instead.
    if (!asked) {
        out.takeBack = true;
        out.speech = texts::lessons::NotThisOne +
                     (wanted.isEmpty() ? texts::lessons::AllThere : texts::lessons::request(namesOf(wanted)));
        return out;
    }
    state.taken << k;
    // `wanted` was read before this slot was added, so one left then means none left now.
    out.allThere = wanted.size() == 1;
    if (out.allThere)
        out.speech = texts::lessons::AllThere;
    return out;
}

void SteppedBack(State& state)
{
    if (state.stage == Stage::Asking && !state.taken.isEmpty())
        state.taken.removeLast();
}

void SaleCleared(State& state)
{
    if (state.stage == Stage::Asking)
        state.taken.clear();
}

std::optional<QString> Checkout(State& state)
{
    if (state.stage != Stage::Asking)
        return std::nullopt;
    const QList<Lessons::Item> wanted = StillWanted(state);
    if (!wanted.isEmpty())
        return texts::lessons::NotAllThere + texts::lessons::request(namesOf(wanted));
    // Success and a call outside Asking both answer nothing; the stage tells them apart.
    state.stage = Stage::Paying;
    return std::nullopt;
}

std::optional<QString> HandOver(State& state, ShopState& shop)
{
    if (state.stage != Stage::Paying)
        return std::nullopt;
    // A count kept from before would still belong to the old money.
    Counting::Forget(shop);
    shop.Tendered = state.task.paid;
    return state.task.paySpeech;
}

bool ChildCounts(const State& state)
{
    return state.stage == Stage::Paying && !Watching(LevelOf(state));
}

std::optional<Checked> CheckTray(State& state, ShopState& shop)
{
    if (!counting(state, shop))
        return std::nullopt;
    const Outcome<Lessons::Check> check =
        Lessons::CheckChange(shop.Count.change, Counting::TrayLevel(shop.Count), piecesOf(shop.Count));
    // The tray's sum is an amount already (Counting::Put keeps it one): a refusal cannot come, and would
    // count as nothing tried.
    if (!check)
        return std::nullopt;
    // Recorded for right and wrong trays alike. A first miss leaves the stage at Paying and the
    // tray as it is, so the child can go on; only the second sets showAnswer.
    const Lessons::Tried tried = Lessons::Record(state.progress, check->right());
    if (tried.showAnswer)
        return answer(state, shop, tried);
    Checked out;
    out.tried = tried;
    out.speech = check->speech;
    if (check->right()) {
        out.served = true;
        state.stage = Stage::Served;
        // With countedRight set, Counting::ViewOf keeps the child's own tray on show instead of
        // the till's layout.
        shop.Count.stage = ChangeCount::Stage::Shown;
        shop.Count.countedRight = true;
    }
    return out;
}

std::optional<Checked> ShowAnswer(State& state, ShopState& shop)
{
    if (!counting(state, shop))
        return std::nullopt;
    Lessons::Tried tried;
    // One miss does not end a task, so this records two from a fresh task and one when the child
    // has already missed once.
    do
        tried = Lessons::Record(state.progress, false);
    while (!tried.taskDone);
    return answer(state, shop, tried);
}

std::optional<Lessons::Tried> Watched(State& state)
{
    if (state.stage != Stage::Paying)
        return std::nullopt;
    state.stage = Stage::Served;
    // Counts as a right try, so three watched customers in a row can lift the child from level 1
    // to 2.
    return Lessons::Record(state.progress, true);
}

std::optional<QString> Leave(State& state)
{
    if (state.stage != Stage::Served)
        return std::nullopt;
    // Set after each customer, not just the last of the round; the next Arrive sets Asking again.
    state.stage = Stage::Away;
    return Lessons::Leave(state.round);
}

} // namespace CustomerLesson
