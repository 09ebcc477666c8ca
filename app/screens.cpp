/*
 * Turns a refused step into a stop message over the given screen; the two functions differ in the
 * title's source.
 */
#include "screens.h"

#include "dialogs.h"
#include "texts.h"

namespace screens {

void refuseInput(Dialogs& dialogs, QWidget* screen, const QString& message)
{
    dialogs.stopMessage(screen, message, texts::InputError);
}

void refuse(Dialogs& dialogs, QWidget* screen, const Refusal& refusal)
{
    dialogs.stopMessage(screen, refusal.message, refusal.title);
}

} // namespace screens
