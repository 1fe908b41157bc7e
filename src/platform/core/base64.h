// Standard Base64, with "=" padding and no line breaks. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"

namespace Platform {

std::string ToBase64(ByteView bytes);

/// Blanks, tabs and line breaks are ignored. Nothing when the rest is not Base64.
std::optional<Bytes> FromBase64(std::string_view text);

}  // namespace Platform
