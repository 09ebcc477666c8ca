#pragma once

#include <QLoggingCategory>

// Degradations of the character (missing character file, missing art): for developers, never the child.
Q_DECLARE_LOGGING_CATEGORY(lcCharacter)
