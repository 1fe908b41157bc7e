// Events that the game code describes in JSON. Any thread.
#pragma once

#include <optional>
#include <string_view>

#include "platform/core/text.h"

namespace Patch {

/// The member that names an event.
inline constexpr const char* eventNameKey = "funcName";

/// An object's members in their order, each value as text; nothing for a blank text or a null. Throws
/// `JsonError` for anything else.
std::optional<Platform::TextPairs> ParseEventJson(std::string_view text);

}  // namespace Patch
