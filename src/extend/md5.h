// MD5 digests for the game code, as 32 lower-case hexadecimal digits. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace GlobalUtils {

/// Throws when the file cannot be read.
std::string MD5File(const std::string& file);
/// The same, but empty when there is no such file.
std::string GetMD5Hash(const std::string& file);

std::string GetMd5String(std::string_view source);
std::string MD5Encrypt(std::string_view rawString);

}  // namespace GlobalUtils
