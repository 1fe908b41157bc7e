// Debugging aids for the game code. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/scene_object.h"

namespace GlobalUtils {

/// The names from the top-level object down to `trans`, joined by "/"; empty when it is absent.
std::string GetTransformFullPath(Platform::Handle<Platform::SceneObject> trans);

/// With `begin`, notes the real time. It logs nothing.
void LogTimeStampInfo(std::string_view message, bool begin);

}  // namespace GlobalUtils
