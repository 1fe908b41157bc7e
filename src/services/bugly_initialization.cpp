/*
 * Static initialisation registers the component under its name, before any lookup by name.
 */
#include "services/bugly_initialization.h"

#include "platform/engine/component_registry.h"

static const bool registered = Platform::RegisterComponent<BuglyInitialization>("BuglyInitialization");
