#include "screen_registry.h"

#include "change_screen.h"
#include "heap_trim.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"

#include <QCoreApplication>

// Creates the screen from `args`, keeps it in `slot` before its load handler runs (the handler may show it
// or reach it through the registry), then loads it. A screen other than the register belongs to the register
// (`owner`): the window manager keeps it in front of the register while both are open (it is transient for
// the register), and it stays modeless, so the register remains usable beside it.
template <class T, class... Args>
T& ScreenRegistry::ensure(form::Form*& slot, form::Form* owner, Args&&... args)
{
    if (!slot) {
        auto* screen = new T(std::forward<Args>(args)...);
        if (owner) {
            // On X11 Qt marks only a dialog (or a tool window) as transient for its parent.
            Qt::WindowFlags flags = screen->windowFlags();
            if ((flags & Qt::WindowType_Mask) == Qt::Window)
                flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
            screen->setParent(owner, flags);
        }
        slot = screen;
        screen->load();
    }
    return static_cast<T&>(*slot);
}

ScreenRegistry::ScreenRegistry(ShopState& shop, Dialogs& dialogs, Agent::Factory characters)
    : m_shop(shop), m_dialogs(dialogs), m_characters(std::move(characters))
{}

ScreenRegistry::~ScreenRegistry()
{
    for (auto name : {screens::Name::Paying, screens::Name::Change, screens::Name::Receipt,
                      screens::Name::Registration, screens::Name::Register})
        delete std::exchange(slot(name), nullptr);
}

form::Form*& ScreenRegistry::slot(screens::Name name)
{
    switch (name) {
    case screens::Name::Register:
        return m_register;
    case screens::Name::Change:
        return m_change;
    case screens::Name::Receipt:
        return m_receipt;
    case screens::Name::Registration:
        return m_registration;
    case screens::Name::Paying:
        return m_paying;
    }
    Q_UNREACHABLE();
}

form::Form* const& ScreenRegistry::slot(screens::Name name) const
{
    return const_cast<ScreenRegistry*>(this)->slot(name);
}

RegisterScreen& ScreenRegistry::registerScreen()
{
    return ensure<RegisterScreen>(m_register, nullptr, m_shop, *this, m_dialogs, m_characters);
}

ChangeScreen& ScreenRegistry::changeScreen()
{
    return ensure<ChangeScreen>(m_change, m_register, m_shop, *this, m_dialogs, m_characters);
}

ReceiptScreen& ScreenRegistry::receiptScreen()
{
    return ensure<ReceiptScreen>(m_receipt, m_register, m_shop, *this, m_dialogs);
}

RegistrationScreen& ScreenRegistry::registrationScreen()
{
    return ensure<RegistrationScreen>(m_registration, m_register, m_shop, *this, m_dialogs);
}

PayingScreen& ScreenRegistry::payingScreen()
{
    return ensure<PayingScreen>(m_paying, m_register, m_shop, *this, m_dialogs, m_characters);
}

QWidget& ScreenRegistry::screen(screens::Name name)
{
    switch (name) {
    case screens::Name::Register:
        return registerScreen();
    case screens::Name::Change:
        return changeScreen();
    case screens::Name::Receipt:
        return receiptScreen();
    case screens::Name::Registration:
        return registrationScreen();
    case screens::Name::Paying:
        return payingScreen();
    }
    Q_UNREACHABLE();
}

bool ScreenRegistry::isLoaded(screens::Name name) const
{
    return slot(name) != nullptr;
}

void ScreenRegistry::show(screens::Name name)
{
    screen(name);
    slot(name)->showActive();
}

void ScreenRegistry::unload(screens::Name name)
{
    // The screen may be unloading itself from one of its own handlers: take it out of the registry at once,
    // so the next use creates it anew, and delete it once the handler has returned.
    if (form::Form* screen = std::exchange(slot(name), nullptr)) {
        screen->hide();
        // What the screen held goes back to the system once it is gone (heap_trim.h).
        QObject::connect(screen, &QObject::destroyed, [] { HeapTrim::soon(); });
        screen->deleteLater();
    }
}

void ScreenRegistry::end()
{
    for (auto name : {screens::Name::Paying, screens::Name::Change, screens::Name::Receipt,
                      screens::Name::Registration, screens::Name::Register})
        if (form::Form* screen = slot(name))
            screen->hide();
    QCoreApplication::exit(0);
}
