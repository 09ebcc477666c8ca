#pragma once

// ScreenRegistry: owns the four screens of pipora as "created at first use, destroyed by unload".
//
// It is the screens' Navigator: each screen it makes is given, in its constructor, the shop state, this
// registry, the dialogs and the character factory that the registry was made with (the program's owner,
// Program, or a test's fakes). Touching a screen that does not exist creates it and runs its load handler
// before the caller goes on.

#include "change_screen.h"
#include "character.h"
#include "paying_screen.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "screens.h"

#include <QPointer>

namespace form {
class Form;
}

class Dialogs;
struct ShopState;

class ScreenRegistry final : public screens::Navigator
{
public:
    // The screens work on `shop` and ask through `dialogs`; both outlive the registry.
    ScreenRegistry(ShopState& shop, Dialogs& dialogs, Agent::Factory characters);
    ~ScreenRegistry() override;
    ScreenRegistry(const ScreenRegistry&) = delete;
    ScreenRegistry& operator=(const ScreenRegistry&) = delete;

    QWidget& screen(screens::Name name) override;
    bool isLoaded(screens::Name name) const override;
    void show(screens::Name name) override;
    void unload(screens::Name name) override;
    void end() override;

    // The screens as the other screens reach them, and as the program's start and the tests reach them
    // (the same objects, by their own classes).
    RegisterScreen& registerScreen() override;
    ChangeScreen& changeScreen() override;
    ReceiptScreen& receiptScreen() override;
    RegistrationScreen& registrationScreen();
    PayingScreen& payingScreen();

private:
    form::Form*& slot(screens::Name name);
    template <class T, class... Args> T& ensure(form::Form*& slot, form::Form* owner, Args&&... args);
    form::Form* const& slot(screens::Name name) const;

    ShopState& m_shop;
    Dialogs& m_dialogs;
    Agent::Factory m_characters;
    form::Form* m_register = nullptr;
    form::Form* m_change = nullptr;
    form::Form* m_receipt = nullptr;
    form::Form* m_registration = nullptr;
    form::Form* m_paying = nullptr;
};
