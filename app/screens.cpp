#include "screens.h"

#include "dialogs.h"
#include "texts.h"

namespace screens {

void refuseInput(Dialogs& dialogs, QWidget* screen, const QString& message)
{
    dialogs.stopMessage(screen, message, texts::InputError);
}

} // namespace screens
