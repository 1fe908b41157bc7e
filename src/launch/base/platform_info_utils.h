// Typed look-ups in a decoded platform-information table. An absent table or value gives nothing; a value
// of the wrong type throws `JsonError`. Any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/core/json_fwd.h"

namespace Patch::PlatformInfoUtils {

std::optional<std::string> GetVersion(const Platform::Json* table);

/// The list, which belongs to `table`.
const Platform::Json* GetResUrlList(const Platform::Json* table);

}  // namespace Patch::PlatformInfoUtils
