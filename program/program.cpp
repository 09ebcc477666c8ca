#include "program.h"

#include "start_up_pages.h"

#include <QWidget>

Program::Program() : Program(makeStandardDialogs(), Agent::realCharacters()) {}

Program::Program(std::unique_ptr<Dialogs> dialogs, Agent::Factory characters)
    : m_dialogs(std::move(dialogs)), m_screens(m_shop, *m_dialogs, std::move(characters))
{}

Program::~Program() = default;

void Program::start()
{
    m_screens.registerScreen();
    // Built, not yet drawn: what only starting up needed goes before drawing adds to the resident memory.
    StartUpPages::handBack();
}

void Program::comeForward()
{
    QWidget& reg = m_screens.screen(screens::Name::Register);
    if (reg.isMinimized())
        reg.setWindowState(reg.windowState() & ~Qt::WindowMinimized);
    m_screens.show(screens::Name::Register);
}
