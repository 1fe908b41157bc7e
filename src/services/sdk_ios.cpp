#include "services/sdk_ios.h"

#include "platform/engine/component_registry.h"

static const bool registered = Platform::RegisterComponent<IosIDFA>("IosIDFA");
