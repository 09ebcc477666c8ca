#include "character.h"
#include "character_host.h"

namespace {

Agent::Factory& installedFactory()
{
    static Agent::Factory factory;
    return factory;
}

} // namespace

namespace Agent {

std::unique_ptr<Characters> create(const QString& hostName)
{
    if (const Factory& factory = installedFactory())
        return factory(hostName);
    return std::make_unique<CharacterHost>(hostName);
}

void setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}

} // namespace Agent
