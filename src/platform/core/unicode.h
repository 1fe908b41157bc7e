// From and to UTF-8. What is not valid in the source becomes U+FFFD. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/bytes.h"

namespace Platform {

/// Bytes from outside as valid text.
std::string ReadAsUtf8(ByteView bytes);

std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view units);

}  // namespace Platform
