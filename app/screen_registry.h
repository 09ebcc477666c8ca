#pragma once

// ScreenRegistry: owns the four screens of pipora as "created at first use, destroyed by unload".
//
// The program makes one registry in main() and installs it with screens::setRegistry(); tests make their
// own. Touching a screen that does not exist creates it and runs its load handler before the caller goes on.

#include "screens.h"

#include <QPointer>

namespace form {
class Form;
}
class RegisterScreen;
class ChangeScreen;
class ReceiptScreen;
class RegistrationScreen;

class ScreenRegistry final : public screens::Registry
{
public:
    ScreenRegistry();
    ~ScreenRegistry() override;

    QWidget& screen(screens::Name name) override;
    screens::Register& moruka() override;
    screens::Receipt& insatu() override;
    screens::Change& oturi() override;
    bool isLoaded(screens::Name name) const override;
    void show(screens::Name name) override;
    void unload(screens::Name name) override;
    void end() override;

    // The concrete screens, for the program's start and for tests.
    RegisterScreen& registerScreen();
    ChangeScreen& changeScreen();
    ReceiptScreen& receiptScreen();
    RegistrationScreen& registrationScreen();

private:
    form::Form*& slot(screens::Name name);
    form::Form* const& slot(screens::Name name) const;

    form::Form* m_moruka = nullptr;
    form::Form* m_oturi = nullptr;
    form::Form* m_insatu = nullptr;
    form::Form* m_frmList = nullptr;
};
