#include "program.h"

#include "start_up_pages.h"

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
