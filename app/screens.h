#pragma once

// How the four screens of pipora reach one another.
//
// Each screen is made at its first use (its load handler runs then) and destroyed by unload(); the next use
// starts again from its design. Screens never include one another: each is given a Navigator in its
// constructor, asks it for the screen it needs and calls the few methods below, which say in the screen's
// own terms what another screen may write onto it.

#include "outcome.h"
#include "picture.h"

#include <QString>

class Dialogs;
class QWidget;

namespace screens {

enum class Name
{
    Register,     // the register, the start-up screen
    Change,       // the change screen
    Receipt,      // the receipt
    Registration, // the registration screen
    Paying,       // the paying lesson: the child pays at the character's shop
};

// The register, as the other screens write onto it.
class Register
{
public:
    virtual ~Register() = default;
    // The product of slot k (1..6): button caption, price label caption, picture.
    virtual void setProduct(int k, const QString& name, const QString& priceCaption,
                            const Picture& picture) = 0;
    // The size in device pixels at which slot k shows its picture: a picture fitted to it in advance shows
    // exactly as the full one would.
    virtual QSize pictureSize(int k) const = 0;
    // Shows `name`, the shop's name the shared record holds, on the banner.
    virtual void setUserName(const QString& name) = 0;
    // Empties the total display and the two lists for the next sale.
    virtual void clearSale() = 0;
    // The receipt of a customer's sale is made (ShopState::Customer): it leaves, and the next one comes.
    virtual void customerLeaves() {}
};

// The receipt, as the other screens write onto it.
class Receipt
{
public:
    virtual ~Receipt() = default;
    // Shows `name`, the shop's name the shared record holds.
    virtual void setUserName(const QString& name) = 0;
    virtual void setSale(const QString& names, const QString& prices, const QString& totalCaption) = 0;
    virtual void setPayment(const QString& tenderedCaption, const QString& changeCaption) = 0;
};

// The change screen, as the register's checkout writes onto it.
class Change
{
public:
    virtual ~Change() = default;
    // Checkout again while the screen is open: shows and says the sale's total as it stands now.
    virtual void showCurrentTotal() = 0;
};

// The screens as one screen reaches the others; the program's owner of the screens implements it.
class Navigator
{
public:
    virtual ~Navigator() = default;

    // The screen, created (and its load handler run) when it does not exist; not shown by this.
    virtual QWidget& screen(Name name) = 0;
    virtual Register& registerScreen() = 0;
    virtual Receipt& receiptScreen() = 0;
    virtual Change& changeScreen() = 0;

    virtual bool isLoaded(Name name) const = 0;
    // Shows the screen modeless and active, creating it first when needed.
    virtual void show(Name name) = 0;
    // Destroys the screen with everything on it.
    virtual void unload(Name name) = 0;
    // Ends the program at once, without saving anything.
    virtual void end() = 0;
};

// Reports a step refused on `screen`: a stop message with the refusal's message and title (入力エラー for
// what was typed or pressed), the one shape in which every screen reports a refused step (the step itself
// has changed nothing).
void refuse(Dialogs& dialogs, QWidget* screen, const Refusal& refusal);
// Refuses what was typed or pressed on `screen` for a reason the screen itself found: as refuse(), titled
// 入力エラー.
void refuseInput(Dialogs& dialogs, QWidget* screen, const QString& message);

} // namespace screens
