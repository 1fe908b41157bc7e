// AES in CBC mode with zero padding, for the game code's texts and files. It hides data but does not show
// whether it was changed. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"

namespace GlobalUtils {

/// `key` is a text of 16, 24 or 32 bytes, and `iv` the Base64 of 16 bytes. There is no built-in key: until
/// a fitting pair is set, the operations below throw `std::invalid_argument`.
void SetKey(std::string key, std::string iv);
/// The same for a key that is kept scrambled: its UTF-16 units reversed, and each lowered by the build
/// setting ORVI_KEY_SCRAMBLE.
void LoadEncryptKey(std::string_view key, std::string iv);

/// Gives Base64.
std::string Encrypt(std::string_view rawString);
/// Nothing for nothing, so that it can take what `ReadFile` gives.
std::optional<Platform::Bytes> Encrypt(std::optional<Platform::ByteView> ms);

/// Trims the padding, and with it any NULs that ended the text. Throws `std::invalid_argument` unless
/// `encString` is the Base64 of whole blocks.
std::string Decrypt(std::string_view encString);
/// The padding stays. Throws `std::invalid_argument` unless `data` is whole blocks.
Platform::Bytes Decrypt(Platform::ByteView data);

}  // namespace GlobalUtils
