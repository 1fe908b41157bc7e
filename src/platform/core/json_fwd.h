// The JSON type by name only, for headers: the full library is slow to compile.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace Platform {

/// Objects keep their members in document order.
using Json = nlohmann::ordered_json;

}  // namespace Platform
