/*
 * Holds the table of levels and the arithmetic of the lessons: tasks are drawn, money is checked
 * and progress is moved, with the results answered as data and ready-made speech. A level picked
 * by LevelNumbered steers MakeTask, and then CheckChange or CheckPayment judges the pieces laid,
 * whose verdict the caller gives to Record. FewestPieces is the common base of the tray's money,
 * the fewest-pieces rule and the counting-on. Pieces are counted by position in Money throughout.
 * What changes between calls lives in the Progress, Round and random source passed in.
 */
#include "lessons.h"

#include "texts.h"

#include <algorithm>
#include <limits>

namespace Lessons {

namespace {

QList<int> kinds(std::initializer_list<int> yen)
{
    return QList<int>(yen);
}

const QList<int> ToFifty = kinds({1, 5, 10, 50});
const QList<int> ToFiveHundred = kinds({1, 5, 10, 50, 100, 500});
const QList<int> ToThousand = kinds({1, 5, 10, 50, 100, 500, 1000});
const QList<int> AllMoney = kinds({1, 5, 10, 50, 100, 500, 1000, 5000, 10000});

// Rows run from easiest to hardest, and Record climbs or falls one row at a time. The fields are
// positional, so their order must match Level's.
QList<Level> makeLevels()
{
    // band, step, money, items, totals, odd yen, fewest pieces
    QList<Level> levels = {
        {0, 1, 1, kinds({10}), 1, 1, 10, 100, false, false},
        {0, 1, 2, kinds({10, 50}), 1, 2, 10, 100, false, false},
        {0, 1, 3, ToFifty, 1, 2, 10, 100, true, false},
        {0, 1, 4, ToFifty, 1, 3, 10, 100, true, true},

        {0, 2, 1, kinds({10, 50, 100}), 1, 2, 100, 500, false, false},
        {0, 2, 2, kinds({10, 50, 100, 500}), 1, 3, 100, 500, false, false},
        {0, 2, 3, ToFiveHundred, 1, 3, 100, 500, true, false},
        {0, 2, 4, ToFiveHundred, 1, 4, 100, 500, true, true},

        {0, 3, 1, kinds({10, 50, 100, 500, 1000}), 1, 2, 300, 1000, false, false},
        {0, 3, 2, ToThousand, 1, 3, 300, 1000, true, false},
        {0, 3, 3, ToThousand, 1, 4, 300, 1000, true, true},

        {0, 4, 1, kinds({10, 50, 100, 500, 1000, 5000}), 1, 2, 1000, 5000, false, false},
        {0, 4, 2, kinds({10, 50, 100, 500, 1000, 5000, 10000}), 1, 3, 1000, 10000, false, false},
        {0, 4, 3, AllMoney, 1, 4, 1000, 10000, true, false},
        {0, 4, 4, AllMoney, 1, 4, 1000, 10000, true, true},
    };
    // The leading 0 of each row is filled from its position: band 2, step 1 is the fifth row and
    // so level 5. A row put in the middle renumbers all that follow.
    for (int i = 0; i < levels.size(); ++i)
        levels[i].number = i + 1;
    return levels;
}

bool fits(const Level& level, int total)
{
    // The odd-yen rule works both ways: 230 fits only levels without odd yen, 136 only levels with
    // it.
    return total >= level.minTotal && total <= level.maxTotal && (total % 10 != 0) == level.oddYen;
}

// Every choice of one to four items that the level allows, in a fixed order.
QList<QList<Item>> choices(const QList<Item>& items, const Level& level)
{
    QList<QList<Item>> out;
    const int n = int(items.size());
    // Each mask is one set of items, bit i standing for item i: mask 5 takes the first and third,
    // so 120 and 180 yen make 300. Starting at 1 leaves out the empty set. The work doubles with
    // each item, and the shift needs a small n; MakeTask holds it to SlotCount.
    for (int mask = 1; mask < (1 << n); ++mask) {
        QList<Item> chosen;
        int total = 0;
        for (int i = 0; i < n; ++i) {
            if (mask & (1 << i)) {
                chosen.append(items.at(i));
                total += items.at(i).price.value();
            }
        }
        if (chosen.size() >= level.minItems && chosen.size() <= level.maxItems && fits(level, total))
            out.append(chosen);
    }
    return out;
}

int totalOf(const QList<Item>& items)
{
    int total = 0;
    for (const Item& item : items)
        total += item.price.value();
    return total;
}

// Sums and counts of pieces, with counts below 0 as none.
int counted(int count)
{
    return std::max(count, 0);
}

// Nothing means that these kinds cannot make the sum, which is not the same as 0 pieces for 0 yen.
std::optional<int> fewestCount(int yen, const QList<int>& kinds)
{
    const std::optional<Pieces> pieces = FewestPieces(yen, kinds);
    if (!pieces)
        return std::nullopt;
    return countOf(*pieces);
}

QString withPraise(const QString& speech, bool praise)
{
    return praise ? speech + u' ' + texts::lessons::FewestPieces : speech;
}

} // namespace

// The -1 must be caught before the result is used as an index, unless the value is known to be a
// kind in Money.
int moneyIndex(int yen)
{
    const auto it = std::find(Money.begin(), Money.end(), yen);
    return it == Money.end() ? -1 : int(it - Money.begin());
}

qint64 sumOf(const Pieces& pieces)
{
    // Added up in 64 bits, because a large count of 10000-yen bills would overflow an int. The
    // callers then bring the sum into the amount range with Amount::fromWide.
    qint64 sum = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        sum += qint64(counted(pieces.at(i))) * Money.at(i);
    return sum;
}

int countOf(const Pieces& pieces)
{
    qint64 count = 0;
    for (const int c : pieces)
        count += counted(c);
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

const QList<Level>& Levels()
{
    // Built once at the first call, so the references handed out by LevelNumbered stay valid while
    // the program runs. The lists of money above must exist by then, so it is not to be called
    // while another file's globals are being set up.
    static const QList<Level> levels = makeLevels();
    return levels;
}

const Level& LevelNumbered(int number)
{
    const QList<Level>& levels = Levels();
    // Numbers outside the table are held to its ends: 0 gives level 1, 99 gives level 15.
    return levels.at(std::clamp(number, 1, int(levels.size())) - 1);
}

// Takes one try, not one task: a right try ends the task at once, a wrong one only when it is the
// second. The runs in Progress count finished tasks.
Tried Record(Progress& progress, bool right)
{
    const int top = int(Levels().size());
    progress.level = std::clamp(progress.level, 1, top);
    Tried out;
    if (right) {
        out.taskDone = true;
        // Only a task right at the first try lengthens the run. Right after a miss starts it over,
        // yet it also ends a run of missed tasks.
        if (progress.missesOnTask == 0)
            ++progress.rightInRow;
        else
            progress.rightInRow = 0;
        progress.missedInRow = 0;
        progress.missesOnTask = 0;
        if (progress.rightInRow >= 3) {
            // Cleared at the top level as well, where there is nowhere to move; otherwise the run
            // would keep growing.
            progress.rightInRow = 0;
            if (progress.level < top) {
                ++progress.level;
                out.move = Move::Up;
            }
        }
    } else if (++progress.missesOnTask >= 2) {
        // Reached at the second miss; the first has only raised missesOnTask. Clearing it here
        // lets the next task start fresh.
        out.taskDone = true;
        out.showAnswer = true;
        progress.missesOnTask = 0;
        progress.rightInRow = 0;
        // Three missed tasks in a row means six misses. At level 1 the run is cleared and the
        // level stays.
        if (++progress.missedInRow >= 3) {
            progress.missedInRow = 0;
            if (progress.level > 1) {
                --progress.level;
                out.move = Move::Down;
            }
        }
    }
    // Read after any move, so it is the level for the next task.
    out.level = progress.level;
    return out;
}

QList<Product> ProductsOf(const ShopState& shop)
{
    QList<Product> products;
    // Slots count from 1, and MakeTask takes a product's slot from its position in this list, so
    // unnamed products must stay in it.
    for (int k = 1; k <= ShopState::SlotCount; ++k)
        products.append(Product{shop.ItemName(k), shop.ItemPrice(k)});
    return products;
}

int SeededRandom::below(int n)
{
    // Also keeps the remainder below from dividing by 0.
    if (n <= 1)
        return 0;
    return int(m_engine() % quint32(n));
}

std::array<int, 6> BuiltInPrices(const Level& level)
{
    // One price of each list alone is a total of every step of its band, so a task can always be made.
    static constexpr std::array<std::array<int, 6>, 4> tens = {{
        {10, 20, 30, 40, 50, 60},
        {120, 150, 180, 200, 250, 300},
        {300, 350, 420, 480, 550, 600},
        {1200, 1500, 2300, 2800, 3500, 4200},
    }};
    static constexpr std::array<std::array<int, 6>, 4> odd = {{
        {12, 23, 34, 45, 56, 67},
        {108, 125, 136, 149, 163, 198},
        {304, 357, 412, 468, 523, 586},
        {1083, 1475, 2346, 2858, 3592, 4237},
    }};
    // Bands count from 1, the rows of both tables from 0. A changed price has to stay within the
    // totals of its band in makeLevels, with no price in `odd` ending in 0 and each one in `tens`
    // doing so.
    const std::size_t band = std::size_t(std::clamp(level.band, 1, 4) - 1);
    return level.oddYen ? odd.at(band) : tens.at(band);
}

// Tries the shop's own prices first and falls back to the built-in ones for all items together, so
// a task does not mix the two.
Task MakeTask(Lesson lesson, const QList<Product>& products, const Level& level, RandomSource& random)
{
    const int slots = std::min(int(products.size()), ShopState::SlotCount);
    QList<Item> own;
    QList<Item> named;
    const std::array<int, 6> builtIn = BuiltInPrices(level);
    for (int i = 0; i < slots; ++i) {
        const Product& p = products.at(i);
        // A product without a name cannot be asked for.
        if (p.name.trimmed().isEmpty())
            continue;
        if (p.price.value() > 0)
            own.append(Item{i + 1, p.name, p.price});
        // Listed even if it has a price of its own, as the fallback needs it. The built-in price
        // goes by slot: the product in slot 3 gets the third price.
        named.append(Item{i + 1, p.name, static_cast<qint16>(builtIn.at(std::size_t(i)))});
    }

    Task task;
    task.lesson = lesson;
    QList<QList<Item>> possible = choices(own, level);
    if (possible.isEmpty()) {
        task.builtInPrices = true;
        if (named.isEmpty()) {
            for (int i = 0; i < ShopState::SlotCount; ++i)
                named.append(Item{i + 1, texts::lessons::BuiltInNames.at(i),
                                  static_cast<qint16>(builtIn.at(std::size_t(i)))});
        }
        possible = choices(named, level);
    }
    // Every built-in price is a total of its level by itself, so `possible` is never empty here.
    task.items = possible.at(random.below(int(possible.size())));
    // Totals are at most 10000 in the table of levels, which fits the 16 bits.
    task.total = static_cast<qint16>(totalOf(task.items));
    task.totalSpeech = texts::lessons::totalIs(task.total);

    if (lesson == Lesson::Customer) {
        QStringList names;
        for (const Item& item : task.items)
            names.append(item.name);
        task.request = texts::lessons::request(names);
        // The customer pays with the smallest single coin or bill that covers the total: 230 yen
        // is paid with 500, for 270 change, and 100 yen with 100, for none. This relies on Money
        // being in ascending order.
        const auto paid =
            std::find_if(Money.begin(), Money.end(), [&](int yen) { return yen >= task.total.value(); });
        task.paid = static_cast<qint16>(paid == Money.end() ? task.total.value() : *paid);
        task.change = static_cast<qint16>(task.paid.value() - task.total.value());
        task.paySpeech = texts::lessons::payWith(task.paid);
    }
    return task;
}

// Builds the best answer for each sum from those of smaller sums, so no rule about how the kinds
// relate is needed. For 60 yen in 10s and 50s, 50 is reached with one piece and 60 with one more.
// Time and memory grow with `yen`.
std::optional<Pieces> FewestPieces(int yen, const QList<int>& kinds)
{
    if (yen < 0)
        return std::nullopt;
    // The fewest pieces for every sum up to `yen`, and the kind last added to reach it.
    constexpr int none = std::numeric_limits<int>::max();
    QList<int> fewest(yen + 1, none);
    QList<int> last(yen + 1, -1);
    fewest[0] = 0;
    for (int sum = 1; sum <= yen; ++sum) {
        for (const int kind : kinds) {
            // Kinds outside Money have no index for the walk back below, and this also shuts out
            // 0, which would never bring the sum down. An unreachable remainder is skipped before
            // the + 1, which would overflow `none`.
            if (moneyIndex(kind) < 0 || kind > sum || fewest.at(sum - kind) == none)
                continue;
            if (fewest.at(sum - kind) + 1 < fewest.at(sum)) {
                fewest[sum] = fewest.at(sum - kind) + 1;
                last[sum] = kind;
            }
        }
    }
    // For example 35 yen in 10s and 50s. A sum of 0 passes and gives no pieces.
    if (fewest.at(yen) == none)
        return std::nullopt;
    Pieces pieces{};
    // Walks back from the full sum, taking off the last piece each time: 60 less 10, then 50 less
    // 50.
    for (int sum = yen; sum > 0; sum -= last.at(sum))
        ++pieces.at(std::size_t(moneyIndex(last.at(sum))));
    return pieces;
}

// The level's own money, widened only where it does not suit the change.
QList<int> TrayMoney(const Level& level, int change)
{
    if (change < 0)
        return {};
    // The limit on the change matters even where the level's money could pay it: 870 yen at level
    // 1 would take 87 coins of 10. There the tray gains 50, 100 and 500.
    if (change <= level.maxTotal && FewestPieces(change, level.money))
        return level.money;
    QList<int> kinds = level.money;
    // Every change has its fewest pieces in the whole of Money (it holds the 1-yen coin).
    const Pieces needed = *FewestPieces(change, AllMoney);
    for (std::size_t i = 0; i < Money.size(); ++i)
        if (needed.at(i) > 0 && !kinds.contains(Money.at(i)))
            kinds.append(Money.at(i));
    // Added kinds went to the end; sorting restores the ascending order that the level's own lists
    // have.
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// Judges the sum first and the number of pieces only once the sum is right. For 380 yen of change,
// a tray of 370 is TooLittle by 10, however few its pieces.
Outcome<Check> CheckChange(Amount change, const Level& level, const Pieces& tray)
{
    const std::optional<Amount> sum = Amount::fromWide(sumOf(tray));
    if (!sum)
        return Refusal{Refusal::Kind::TrayOutOfRange, texts::shopModel::TrayTooFull};
    // Both lie in the amount range, so their difference fits an int.
    const int difference = sum->value() - change.value();
    Check out;
    out.difference = static_cast<qint16>(std::min(std::abs(difference), int(Amount::Max)));
    if (difference < 0) {
        out.result = Check::Result::TooLittle;
        out.speech = texts::shopModel::stillMissing(out.difference);
        return out;
    }
    if (difference > 0) {
        out.result = Check::Result::TooMuch;
        out.speech = texts::changeScreen::tooMuch(out.difference);
        return out;
    }
    const std::optional<int> fewest = fewestCount(change.value(), level.money);
    // Less than the fewest is possible when the tray holds a kind the level lacks: one 100-yen
    // coin against two 50s.
    out.fewest = fewest && countOf(tray) <= *fewest;
    // With 10s and 50s offered, 60 yen as six 10s stops here, while 50 and 10 passes. If the
    // level's money cannot make the change at all, there is no fewest to ask for and a matching
    // sum is enough.
    if (level.fewestPieces && fewest && !out.fewest) {
        out.result = Check::Result::NotFewest;
        out.speech = texts::lessons::FewerPieces;
        return out;
    }
    out.result = Check::Result::Right;
    // No change at all is no count of pieces to praise.
    out.speech = withPraise(texts::changeScreen::countedRight(change),
                            level.fewestPieces && out.fewest && change.value() > 0);
    return out;
}

// Paying too much is not wrong in itself: it is TooMuch only if some piece laid down could be
// taken back with the total still covered.
Outcome<Check> CheckPayment(Amount total, const Level& level, const Pieces& wallet)
{
    const std::optional<Amount> paid = Amount::fromWide(sumOf(wallet));
    if (!paid)
        return Refusal{Refusal::Kind::TenderedOutOfRange, texts::shopModel::TooMuchMoney};
    const qint64 over = qint64(paid->value()) - total.value();
    Check out;
    if (over < 0) {
        out.result = Check::Result::TooLittle;
        out.difference = static_cast<qint16>(std::min<qint64>(-over, Amount::Max));
        out.speech = texts::lessons::pleaseMore(out.difference);
        return out;
    }
    // The largest piece she could take back and still pay enough.
    for (std::size_t i = Money.size(); i-- > 0;) {
        // For a total of 230, a 500 alone is 270 over and cannot be spared, so it passes. With a
        // 100 beside it the payment is 370 over, and the 100 is named as not needed. An exact
        // payment finds nothing here, since no piece is worth 0.
        if (counted(wallet.at(i)) > 0 && Money.at(i) <= over) {
            out.result = Check::Result::TooMuch;
            out.difference = static_cast<qint16>(std::min<qint64>(over, Amount::Max));
            out.spare = Money.at(i);
            out.speech = texts::lessons::notNeeded(out.spare);
            return out;
        }
    }
    if (over > 0) {
        out.result = Check::Result::Right;
        out.change = static_cast<qint16>(over);
        out.speech = texts::lessons::ChangeComesBack;
        return out;
    }
    // Only an exact payment gets this far, so the fewest pieces are not asked for when change
    // comes back.
    out.exact = true;
    const std::optional<int> fewest = fewestCount(total.value(), level.money);
    out.fewest = fewest && countOf(wallet) <= *fewest;
    if (level.fewestPieces && fewest && !out.fewest) {
        out.result = Check::Result::NotFewest;
        out.speech = texts::lessons::FewerPieces;
        return out;
    }
    out.result = Check::Result::Right;
    out.speech = withPraise(texts::lessons::exactPayment(total), level.fewestPieces && out.fewest);
    return out;
}

// Finds the pieces of the change and adds them to the total, smallest first: 380 paid with 500
// goes 380 and 20 is 400, and 100 is 500. Nothing is answered when too little was paid or `kinds`
// cannot make the change; callers then just say the change.
std::optional<CountingOn> CountOn(Amount total, Amount paid, const QList<int>& kinds)
{
    const std::optional<Amount> change = paid.minus(total);
    if (!change || change->value() < 0)
        return std::nullopt;
    const std::optional<Pieces> pieces = FewestPieces(change->value(), kinds);
    if (!pieces)
        return std::nullopt;
    CountingOn out;
    out.change = *change;
    // Without steps there is nothing to join, so no change has its own sentence.
    if (change->value() == 0) {
        out.closing = texts::lessons::noChange(total);
        out.speech = out.closing;
        return out;
    }
    // The running sum never passes `paid`, so it stays an amount.
    int sum = total.value();
    QStringList phrases;
    // Money's ascending order makes the small coins round the sum up before the larger pieces
    // follow.
    for (std::size_t i = 0; i < Money.size(); ++i) {
        const int count = pieces->at(i);
        if (count == 0)
            continue;
        CountStep step;
        step.piece = Money.at(i);
        step.count = count;
        // All pieces of one kind are counted on in a single step. The product is no more than the
        // change, so it fits the amount.
        step.given = static_cast<qint16>(step.piece * count);
        sum += step.given.value();
        step.sum = static_cast<qint16>(sum);
        // Only the first phrase names the total; the later ones go on from the sum just said.
        step.phrase = out.steps.isEmpty() ? texts::lessons::countFrom(total, step.given, step.sum)
                                          : texts::lessons::countOn(step.given, step.sum);
        phrases.append(step.phrase);
        out.steps.append(step);
    }
    out.closing = texts::lessons::changeIs(out.change);
    out.speech = phrases.join(QStringLiteral("、")) + QStringLiteral("。") + out.closing;
    return out;
}

QString Leave(Round& round)
{
    if (round.over)
        return {};
    // Asked before the number goes up, so the last customer ends the round instead of passing its
    // end. A finished round stays as it is, and further calls answer an empty text until a new
    // Round replaces it.
    if (round.lastCustomer()) {
        round.over = true;
        return texts::lessons::Goodbye;
    }
    ++round.customer;
    return texts::lessons::Thanks;
}

} // namespace Lessons
