// Base64 and URL escaping of texts, for the game code. Decoded bytes that are not UTF-8 become U+FFFD.
// Any thread.
#pragma once

#include <string>
#include <string_view>

namespace GlobalUtils {

std::string ToBase64String(std::string_view str);
/// Empty when `str` is not Base64.
std::string Base64ToCommonString(std::string_view str);

/// Form escaping: a space gives "+", and escapes have lower-case digits.
std::string ToUrlEncode(std::string_view str);
/// A "%" without two hexadecimal digits stays as it is.
std::string ToUrlDecode(std::string_view str);

}  // namespace GlobalUtils
