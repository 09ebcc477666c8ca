#include "character_log.h"

Q_LOGGING_CATEGORY(lcCharacter, "pipora.character")
