// From and to UTF-8. What is not valid in the source becomes U+FFFD. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"

namespace Platform {

/// Bytes from outside as valid text.
std::string ReadAsUtf8(ByteView bytes);
/// Writes `character` as UTF-8 to `into`, which has room for four bytes; gives how many it wrote.
std::size_t AppendUtf8(char* into, char32_t character);

std::u16string ToUtf16(std::string_view text);
std::string FromUtf16(std::u16string_view units);

}  // namespace Platform
