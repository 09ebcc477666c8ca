#include "character_log.h"

// Debug messages are off unless asked for (QT_LOGGING_RULES="pipora.character.debug=true").
Q_LOGGING_CATEGORY(lcCharacter, "pipora.character", QtInfoMsg)
