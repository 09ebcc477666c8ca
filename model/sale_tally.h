#pragma once

// SaleTally: the arithmetic and the texts behind the register screen.
//
// The register hands over the slot pressed, and what the child types into its lists; the tally updates the
// sale fields of ShopState and answers what the character says and what the total display and the two lists
// show next. It keeps no state of its own: ShopState holds the sale's lines and the lists' texts as data,
// the total and the one-step-back snapshot. The lists' texts are the sale as shown and printed: what a child
// typed into them stays part of them, and the next add writes its line below that text.

#include "outcome.h"
#include "shop_state.h"

#include <QString>

#include <optional>

struct TallyOutput
{
    std::optional<QString> Speech;     // what the character says; none: the character stays away
    std::optional<QString> Spoken;     // what the voice says instead, the balloon showing Speech: a product
                                       // with a reading a parent gave; none: Speech as it is written
    std::optional<QString> TotalText;  // new text of the total display; none: unchanged
    std::optional<QString> NamesText;  // new text of the names list; none: unchanged
    std::optional<QString> PricesText; // new text of the prices list; none: unchanged

    bool isEmpty() const { return !Speech && !Spoken && !TotalText && !NamesText && !PricesText; }
};

namespace SaleTally {

inline const QString LineEnd = QStringLiteral("\r\n");

// Adds the product of slot k (1..6) to the sale. Refused (TotalOutOfRange) when the new total would leave
// -32768..32767: nothing changed.
Outcome<TallyOutput> AddItem(ShopState& m, int k);
// The same at `price` in place of the slot's own: what the product costs in a lesson's task.
Outcome<TallyOutput> AddItem(ShopState& m, int k, Amount price);
// The child typed into the register's lists: `shown` is what they show now. Kept as the lists' texts; the
// lines, the total and the step back stay as they are.
void Typed(ShopState& m, const SaleLists& shown);
// Takes back the last add; nothing at all while no step back is possible. Refused (StepBackOutOfRange) when
// the total would leave the range: nothing changed.
Outcome<TallyOutput> StepBack(ShopState& m);
// What the register shows for a sale without lines: total "0", both lists empty; no speech.
TallyOutput EmptySale();
// Clears the sale, whatever its state: no lines, empty lists, total 0, no step back. Answers EmptySale(). The
// one reset of a sale: the register's opening, リセット and finishing a sale all go through it.
TallyOutput ClearSale(ShopState& m);
// The register's リセット: ClearSale, announced.
TallyOutput ResetSale(ShopState& m);

} // namespace SaleTally
