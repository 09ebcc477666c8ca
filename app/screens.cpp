#include "screens.h"

#include "dialogs.h"
#include "texts.h"

#include <QtGlobal>

namespace screens {

namespace {
Registry* g_registry = nullptr;
}

Registry& registry()
{
    Q_ASSERT(g_registry);
    return *g_registry;
}

void refuse(QWidget* screen, const Refusal& refusal)
{
    Dialogs::current().stopMessage(screen, refusal.message, refusal.title);
}

void refuseInput(QWidget* screen, const QString& message)
{
    Dialogs::current().stopMessage(screen, message, texts::InputError);
}

void setRegistry(Registry* registry)
{
    g_registry = registry;
}

} // namespace screens
