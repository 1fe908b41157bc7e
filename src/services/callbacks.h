// How the services report back to the game code. An empty callback is allowed everywhere. Each is called on
// the main thread.
#pragma once

#include <functional>
#include <string>

namespace Patch {

using BoolCallback = std::function<void(bool)>;
using ReviewCallback = std::function<void(bool success, const std::string& message)>;

}  // namespace Patch
