#include "program.h"

#include "registration_screen.h"
#include "window_frame.h"

#include <QWidget>

Program::Program(const QDir& shopFolder) : Program(shopFolder, makeStandardDialogs(), Agent::realCharacters())
{}

Program::Program(const QDir& shopFolder, std::unique_ptr<Dialogs> dialogs, Agent::Factory characters)
    : m_dialogs(std::move(dialogs)), m_screens(m_shop, *m_dialogs, std::move(characters))
{
    m_shop.StartDir = shopFolder;
}

Program::~Program() = default;

void Program::start()
{
    m_screens.registerScreen();
    // The registration screen stands in front, but the register behind it already sells what was saved: a
    // child who starts the shop alone can play without an adult's confirm.
    if (m_screens.isLoaded(screens::Name::Registration))
        m_screens.registrationScreen().showSavedOnRegister();
}

void Program::comeForward()
{
    QWidget& reg = m_screens.screen(screens::Name::Register);
    if (reg.isMinimized())
        reg.setWindowState(reg.windowState() & ~Qt::WindowMinimized);
    m_screens.show(screens::Name::Register);
    window_frame::bringForward(reg);
}
