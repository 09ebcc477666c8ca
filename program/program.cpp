#include "program.h"

Program::Program() : Program(makeStandardDialogs(), Agent::realCharacters()) {}

Program::Program(std::unique_ptr<Dialogs> dialogs, Agent::Factory characters)
    : m_dialogs(std::move(dialogs)), m_screens(m_shop, *m_dialogs, std::move(characters))
{}

Program::~Program() = default;

void Program::start()
{
    m_screens.registerScreen();
}
