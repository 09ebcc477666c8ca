/*
 * Supplies a factory for character hosts on a common stage.
 */
#include "character.h"
#include "character_host.h"

namespace Agent {

Factory realCharacters()
{
    // Made once per call, outside the lambda, so the factory's hosts share it.
    auto stage = std::make_shared<CharacterStage>();
    return [stage](const QString& hostName) { return std::make_unique<CharacterHost>(hostName, stage); };
}

} // namespace Agent
