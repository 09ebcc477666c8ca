#pragma once

// SaleTally: the arithmetic and the texts behind the register screen.
//
// The register hands over the slot pressed and its two list texts as they are shown (typed text included);
// the tally updates the sale fields of ShopState and answers what the character says and what the total
// display and the two lists show next. It keeps no state of its own: the shown lists are the only store of
// the sale's lines, and ShopState holds the total and the one-step-back snapshot.

#include "shop_state.h"

#include <QString>

#include <optional>

struct TallyOutput
{
    std::optional<QString> Speech;     // what the character says; none: the character stays away
    std::optional<QString> TotalText;  // new text of the total display; none: unchanged
    std::optional<QString> NamesText;  // new text of the names list; none: unchanged
    std::optional<QString> PricesText; // new text of the prices list; none: unchanged

    // The step would take an amount out of -32768..32767. Nothing changed: no field, no text.
    bool outOfRange = false;

    bool isEmpty() const { return !Speech && !TotalText && !NamesText && !PricesText; }
};

namespace SaleTally {

inline const QString LineEnd = QStringLiteral("\r\n");

// Adds the product of slot k (1..6) to the sale.
TallyOutput AddItem(ShopState& m, int k, const QString& shownNames, const QString& shownPrices);
// Takes back the last add; nothing at all while no step back is possible.
TallyOutput StepBack(ShopState& m);
// Clears the sale, whatever its state.
TallyOutput ResetSale(ShopState& m);

} // namespace SaleTally
