#include "screen_registry.h"

#include "change_screen.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"

#include <QCoreApplication>

namespace {

// Creates the screen, keeps it in `slot` before its load handler runs (the handler may show it or reach it
// through the registry), then loads it.
template <class T> T& ensure(form::Form*& slot)
{
    if (!slot) {
        auto* screen = new T();
        slot = screen;
        screen->load();
    }
    return static_cast<T&>(*slot);
}

} // namespace

ScreenRegistry::ScreenRegistry() = default;

ScreenRegistry::~ScreenRegistry()
{
    for (auto name :
         {screens::Name::oturi, screens::Name::insatu, screens::Name::frmList, screens::Name::moruka})
        delete std::exchange(slot(name), nullptr);
}

form::Form*& ScreenRegistry::slot(screens::Name name)
{
    switch (name) {
    case screens::Name::moruka:
        return m_moruka;
    case screens::Name::oturi:
        return m_oturi;
    case screens::Name::insatu:
        return m_insatu;
    case screens::Name::frmList:
        return m_frmList;
    }
    Q_UNREACHABLE();
}

form::Form* const& ScreenRegistry::slot(screens::Name name) const
{
    return const_cast<ScreenRegistry*>(this)->slot(name);
}

RegisterScreen& ScreenRegistry::registerScreen()
{
    return ensure<RegisterScreen>(m_moruka);
}

ChangeScreen& ScreenRegistry::changeScreen()
{
    return ensure<ChangeScreen>(m_oturi);
}

ReceiptScreen& ScreenRegistry::receiptScreen()
{
    return ensure<ReceiptScreen>(m_insatu);
}

RegistrationScreen& ScreenRegistry::registrationScreen()
{
    return ensure<RegistrationScreen>(m_frmList);
}

QWidget& ScreenRegistry::screen(screens::Name name)
{
    switch (name) {
    case screens::Name::moruka:
        return registerScreen();
    case screens::Name::oturi:
        return changeScreen();
    case screens::Name::insatu:
        return receiptScreen();
    case screens::Name::frmList:
        return registrationScreen();
    }
    Q_UNREACHABLE();
}

screens::Register& ScreenRegistry::moruka()
{
    return registerScreen();
}

screens::Receipt& ScreenRegistry::insatu()
{
    return receiptScreen();
}

screens::Change& ScreenRegistry::oturi()
{
    return changeScreen();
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
        screen->deleteLater();
    }
}

void ScreenRegistry::end()
{
    for (auto name :
         {screens::Name::oturi, screens::Name::insatu, screens::Name::frmList, screens::Name::moruka})
        if (form::Form* screen = slot(name))
            screen->hide();
    QCoreApplication::exit(0);
}
