#include "screens.h"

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

void setRegistry(Registry* registry)
{
    g_registry = registry;
}

} // namespace screens
