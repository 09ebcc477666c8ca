#pragma once

// ScreenRegistry: owns the four screens of pipora as "created at first use, destroyed by unload".
//
// The program makes one registry in main() and installs it with screens::setRegistry(); tests make their
// own. Touching a screen that does not exist creates it and runs its load handler before the caller goes on.

#include "change_screen.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "screens.h"

#include <QPointer>

namespace form {
class Form;
}

class ScreenRegistry final : public screens::Registry
{
public:
    ScreenRegistry();
    ~ScreenRegistry() override;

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

private:
    form::Form*& slot(screens::Name name);
    form::Form* const& slot(screens::Name name) const;

    form::Form* m_register = nullptr;
    form::Form* m_change = nullptr;
    form::Form* m_receipt = nullptr;
    form::Form* m_registration = nullptr;
};
