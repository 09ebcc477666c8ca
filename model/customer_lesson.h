#pragma once

// CustomerLesson: "a customer comes", the child being the shopkeeper, as a state machine without any screen.
//
// A customer arrives (Arrive) with a task of Lessons::MakeTask and asks for its products by name. Each
// product the child presses is checked (Press): one the customer still wants is taken; any other is to be
// taken back off the sale (the register's one step back), with a kind word and the customer's request for
// what it still wants. The child's own step back and a cleared sale put the products back on the list
// (SteppedBack, SaleCleared). かいけい waits until every product is there (Checkout), and then the customer
// hands its money over (HandOver: the shop's Tendered becomes the customer's coin or bill).
//
// On the change screen the child counts the change into the practice tray and できた checks it as the
// lessons check a change (Lessons::CheckChange in the money the tray offers: too little, too much, not the
// fewest); the second miss
// shows the answer laid out, said with the counting-on (Lessons::CountOn). At the first levels (Watching)
// the child only presses けいさん and watches the till lay the change out. Each finished task moves the
// child's Progress (Lessons::Record), whose level the caller keeps. The receipt sends the customer away
// (Leave): five customers make a round, the last says goodbye, and the next press on the register starts a
// new round.
//
// Everything works on a State (and, for the payment, the shop's ShopState) and answers the words to say;
// nothing here knows about widgets.

#include "counting.h"
#include "lessons.h"
#include "outcome.h"
#include "shop_state.h"

#include <QList>
#include <QString>

#include <optional>

namespace CustomerLesson {

enum class Stage
{
    Away,   // no customer at the till: the round is over (or none began yet)
    Asking, // the customer waits for its products
    Paying, // at the change screen: its money handed over, the change to count (or watch)
    Served, // the change is counted right or shown: the receipt sends it away
};

struct State
{
    Lessons::Progress progress;
    Lessons::Round round{.customer = 1, .over = true}; // no round under way yet
    Lessons::Task task;
    Stage stage = Stage::Away;
    // The task's slots the child has put on the sale so far, in the order she pressed them.
    QList<int> taken;
};

// The first levels, where the child only presses けいさん and watches the change worked out.
bool Watching(const Lessons::Level& level);
// The level of the customer under way.
const Lessons::Level& LevelOf(const State& state);
// The level as the practice tray can answer it: only the kinds of money the tray holds (every kind of the
// lessons, to the 10000-yen bill), so that "the fewest pieces" is the fewest the child can lay. A count
// offers these kinds of its level (Counting::TrayLevel).
Lessons::Level TrayLevel(const Lessons::Level& level);

// A customer arrives at `level` (held to the levels there are) and asks for its products: the words it says.
// A level other than the progress's (chosen in the menu) starts the progress there afresh. A round that was
// over begins again with its first customer.
QString Arrive(State& state, const QList<Lessons::Product>& products, int level,
               Lessons::RandomSource& random);

// The task's products not yet on the sale, in the task's order.
QList<Lessons::Item> StillWanted(const State& state);

// What the product of slot `k` costs in the customer's task (the built-in price where the task uses them);
// `shopPrice` for a product the customer did not ask for.
Amount PriceOf(const State& state, int k, Amount shopPrice);

struct Pressed
{
    bool takeBack = false; // the product is not wanted: take it back off the sale
    bool allThere = false; // every product is on the sale now
    QString speech;        // what the customer says; empty for nothing
};
// The child pressed the product of slot `k` while the customer asks. Outside Asking nothing is checked.
Pressed Press(State& state, int k);
// The sale's last product was taken back by the child (もどる), or the sale was cleared.
void SteppedBack(State& state);
void SaleCleared(State& state);

// かいけい: nothing when the customer is ready to pay (it goes to the change screen, Stage::Paying), or the
// words that say what is still wanted. Outside Asking nothing changes and nothing is said.
std::optional<QString> Checkout(State& state);

// The customer's money handed over on the change screen: the shop's Tendered becomes its coin or bill and any
// change worked out before is dropped. Answers the words it says ("1000円で おねがいします"); nothing outside
// Paying.
std::optional<QString> HandOver(State& state, ShopState& shop);

// Whether the child counts the change herself now (the customer pays and the level is past watching).
bool ChildCounts(const State& state);

// A finished or tried count on the change screen.
struct Checked
{
    QString speech;
    bool served = false;      // counted right or the answer shown: the receipt comes next
    bool answerShown = false; // the change is laid out by the till, as `laidOut`
    std::optional<Counting::Calculation> laidOut;
    Lessons::Tried tried;
};
// できた: the tray checked (Lessons::CheckChange on the tray level). Right shows the tray as counted right;
// the second miss shows the answer. Nothing while the child is not counting.
std::optional<Checked> CheckTray(State& state, ShopState& shop);
// こたえ: the answer shown, the task counted as missed. Nothing while the child is not counting.
std::optional<Checked> ShowAnswer(State& state, ShopState& shop);
// The child watched けいさん lay the change out: the task is done. Nothing outside Paying.
std::optional<Lessons::Tried> Watched(State& state);

// The receipt is made: the customer leaves with its words (the last of the round says goodbye) and Stage
// goes to Away once the round is over, else the caller lets the next one Arrive. Nothing outside Served.
std::optional<QString> Leave(State& state);

} // namespace CustomerLesson
