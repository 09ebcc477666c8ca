#pragma once

// Lessons: the shop as a lesson that grows with the child, without any screen.
//
// There are two lessons beside the counting practice. In "a customer comes" (Lesson::Customer) the child is
// the shopkeeper: a customer asks for one to four of the shop's products by name, hears the total, hands
// over one coin or bill (the smallest that covers the total) and the child counts the change out. In "the
// child pays" (Lesson::Paying) the character is the shopkeeper: it names the total of one to four products
// and the child pays from a wallet; the change comes back counted on aloud, as shopkeepers do (CountOn).
//
// The difficulty is a Level of Levels(): four bands (to 100円 with 10-yen coins, to 500円, to 1000円 with the
// 1000-yen bill, to 10000円 with the 5000 and 10000-yen bills), each of several steps that offer more kinds
// of money, more products, totals whose change needs 5 and 1-yen coins, and last the fewest pieces asked for.
// A Progress moves through them: three tasks right at the first try in a row move up a step, three tasks in a
// row whose answer had to be shown move down one (never below the first), and the second miss on one task
// shows the answer.
//
// A task is made by MakeTask from the shop's six products and a level, with a RandomSource: a SeededRandom
// gives the same tasks for the same seed, so tests see fixed tasks. The products with a name and a price
// above 0 are used as they are when some of them add up to a total the level asks for; otherwise (prices all
// above the band, none of them ending as the level needs, zero or negative prices) the task takes the
// products' names with a small built-in price list of the level's band, and says so (Task::builtInPrices).
// With no named product at all, the built-in names are used too.
//
// The checks (CheckChange for the change the child counts, CheckPayment for what she pays from the wallet)
// answer the result and what the character says, never a scolding word; exact payments and, where the level
// asks for them, the fewest pieces are praised. A round is five customers; the last says goodbye (Round).
// Everything answers data, deterministically; nothing here knows about widgets.

#include "amount.h"
#include "outcome.h"
#include "shop_state.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <random>

namespace Lessons {

enum class Lesson
{
    Customer, // a customer comes: the child counts the change out
    Paying,   // the child pays at the character's shop
};

// Every kind of money of the lessons, smallest first.
inline constexpr std::array<int, 9> Money = {1, 5, 10, 50, 100, 500, 1000, 5000, 10000};

// A count of pieces of each kind, in the order of Money: a tray of change, or what was paid from a wallet.
// Counts below 0 count as none.
using Pieces = std::array<int, Money.size()>;

// Index of `yen` in Money, or -1.
int moneyIndex(int yen);
// The sum of the pieces, as a wide number (a wallet may hold more than an amount).
qint64 sumOf(const Pieces& pieces);
int countOf(const Pieces& pieces);

struct Level
{
    int number = 1;   // 1.. in Levels(), as the child sees it ("レベル 3")
    int band = 1;     // 1 to 100円, 2 to 500円, 3 to 1000円, 4 to 10000円
    int step = 1;     // 1.. within the band
    QList<int> money; // the kinds the wallet and the tray offer, smallest first
    int minItems = 1; // how many products a task has, 1 to 4
    int maxItems = 1;
    int minTotal = 0; // the range of a task's total, inclusive
    int maxTotal = 0;
    bool oddYen = false; // totals not in whole tens, so the change needs 5 and 1-yen coins; else whole tens
    bool fewestPieces = false; // the fewest pieces are asked for
};

// The levels, easiest first; Levels()[n - 1].number == n.
const QList<Level>& Levels();
// The level numbered `number`, held to 1..Levels().size().
const Level& LevelNumbered(int number);

// Where a child stands in one lesson.
struct Progress
{
    int level = 1;
    int rightInRow = 0;   // tasks right at the first try, in a row
    int missedInRow = 0;  // tasks whose answer was shown, in a row
    int missesOnTask = 0; // wrong tries on the task under way
};

enum class Move
{
    Stay,
    Up,
    Down,
};

// What a checked try does to the progress.
struct Tried
{
    bool taskDone = false;   // right, or the answer is shown: the next task comes
    bool showAnswer = false; // the second miss on this task: show the answer (with CountOn)
    Move move = Move::Stay;  // the level moved, after this task
    int level = 1;           // the level from now on
};
// A try of the task under way: `right` finishes it; a miss is counted, and the second miss shows the answer
// and ends the task as missed. A task right after one miss breaks both runs.
Tried Record(Progress& progress, bool right);

// One of the shop's products, as the register has it.
struct Product
{
    QString name;
    Amount price;
};
// The six products of the shop, slots 1..6 in order.
QList<Product> ProductsOf(const ShopState& shop);

// Where the tasks' choices come from.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // A whole number in 0..n-1, for n >= 1.
    virtual int below(int n) = 0;
};

// The same numbers for the same seed, on every machine (std::mt19937 is specified to the bit).
class SeededRandom final : public RandomSource
{
public:
    explicit SeededRandom(quint32 seed) : m_engine(seed) {}
    int below(int n) override;

private:
    std::mt19937 m_engine;
};

struct Item
{
    int slot = 0; // 1..6
    QString name;
    Amount price;

    friend bool operator==(const Item&, const Item&) = default;
};

struct Task
{
    Lesson lesson = Lesson::Customer;
    QList<Item> items; // in slot order, each product at most once
    Amount total;
    Amount paid;                // a customer: the one coin or bill it hands over; 0 when the child pays
    Amount change;              // a customer: paid - total; 0 when the child pays
    bool builtInPrices = false; // the shop's prices could not make the level's totals
    QString request;     // a customer: "りんごと パンを ください"; empty when the child pays
    QString totalSpeech; // "ぜんぶで 380円です"
    QString paySpeech;   // a customer: "1000円で おねがいします"; empty when the child pays
};

// A task of `lesson` at `level` from the shop's products (the first six of `products` are used). Always
// answers a task whose total lies in the level's range, in whole tens or not as the level says, of
// level.minItems..maxItems products (fewer when fewer products have names).
Task MakeTask(Lesson lesson, const QList<Product>& products, const Level& level, RandomSource& random);

// The built-in prices of slots 1..6 for a level's band and kind of total (whole tens or not).
std::array<int, 6> BuiltInPrices(const Level& level);

// The fewest pieces of the `kinds` (values of Money) that make `yen` exactly; nothing when they cannot.
std::optional<Pieces> FewestPieces(int yen, const QList<int>& kinds);

// The kinds of money the practice tray offers for counting out `change` at `level`, smallest first: the
// level's own money where it can make the change and the change lies within the level's amounts (a
// customer's change always does). A change of the child's own sale may not: then the tray offers the level's
// money and, beside it, the kinds the fewest pieces of that change take (a 5-yen coin at the 10-yen coins'
// level, a 1000-yen bill for a change of 3000円 there), so that every change can be laid and "the fewest"
// is counted in money the tray offers. Nothing for a change below 0.
QList<int> TrayMoney(const Level& level, int change);

// A check of the child's answer.
struct Check
{
    enum class Result
    {
        Right,     // the task is done
        TooLittle, // `difference` yen are missing
        TooMuch,   // `difference` yen too many (paying: `spare` is a piece that is not needed)
        NotFewest, // right, but the level asks for fewer pieces
    };
    Result result = Result::Right;
    Amount difference;
    int spare = 0;
    bool exact = false;  // paying: exactly the total
    bool fewest = false; // in the fewest pieces of the level's money
    Amount change;       // paying, when right: the change to hand back (counted on with CountOn)
    QString speech;

    bool right() const { return result == Result::Right; }
};

// The change the child counted out into the tray, against the task's change. Right when it adds up (and
// where the level asks for the fewest pieces, in the fewest of its money). Refused (TrayOutOfRange) when
// the tray's sum does not fit an amount.
Outcome<Check> CheckChange(Amount change, const Level& level, const Pieces& tray);

// The child's payment of `total` from the wallet. Too little says how much more to give ("あと 80円
// ください"); a payment with a piece it can do without is too much (the largest such piece is named);
// otherwise it is right, the change being what is paid over the total. An exact payment is praised, and
// where the level asks for the fewest pieces, an exact payment in more pieces than it takes is NotFewest.
// Refused (TenderedOutOfRange) when the payment does not fit an amount.
Outcome<Check> CheckPayment(Amount total, const Level& level, const Pieces& wallet);

// The shopkeeper counting the change on from the total to the money paid.
struct CountStep
{
    int piece = 0;  // the kind of money given at this step
    int count = 0;  // how many of it
    Amount given;   // piece * count
    Amount sum;     // the running sum after this step
    QString phrase; // "380円に 20円で 400円" for the first step, "100円で 500円" after

    friend bool operator==(const CountStep&, const CountStep&) = default;
};
struct CountingOn
{
    QList<CountStep> steps; // smallest money first, each kind in one step; none when paid exactly
    Amount change;
    QString closing; // "おつりは 620円です", or "380円 ちょうど ですね。おつりは ありません"
    // The whole of it: "380円に 20円で 400円、100円で 500円、500円で 1000円。おつりは 620円です". The voice
    // says the steps' phrases and the closing one by one, as the pieces appear.
    QString speech;
};
// The change of `paid` for `total` in the fewest pieces of `kinds`, handed smallest first. Nothing when less
// than the total was paid, or the kinds cannot make the change.
std::optional<CountingOn> CountOn(Amount total, Amount paid,
                                  const QList<int>& kinds = {Money.begin(), Money.end()});

// A round of customers.
inline constexpr int RoundLength = 5;
struct Round
{
    int customer = 1; // 1..RoundLength, the customer being served
    bool over = false;

    bool lastCustomer() const { return customer == RoundLength; }
};
// The customer being served leaves with its words (the last one says goodbye); the next one comes, or the
// round is over. Nothing changes, and nothing is said, once the round is over.
QString Leave(Round& round);

} // namespace Lessons
