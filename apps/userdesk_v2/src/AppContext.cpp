/*
 * Keeps one AppContext for the whole process, built on first use, and resolves the user store it
 * names.
 */
#include "AppContext.h"

#include "permissionFramework/UserManager.h"

namespace userdesk {

AppContext& appContext()
{
    static AppContext context;
    return context;
}

ax::UserManager& store()
{
    AppContext& c = appContext();
    return c.store ? *c.store : ax::UserManager::instance();
}

} // namespace userdesk
