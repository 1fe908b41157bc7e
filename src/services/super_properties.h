// The facts about the build and the device that every analytics event carries. Main thread only.
#pragma once

#include "platform/device/properties.h"

namespace Patch {

enum class OperatingSystemProperty { Included, LeftOut };

/// Adds those that `properties` lacks. Without a current server entry, "app_id" and "channel" are empty.
void AddSuperProperties(Platform::Properties& properties, OperatingSystemProperty operatingSystem);

}  // namespace Patch
