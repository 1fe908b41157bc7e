// Bytes as text, and integers into bytes. A position outside the bytes throws `std::out_of_range`. Any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/net/little_endian.h"

namespace KCPNetwork::ByteHelper {

/// Two upper-case digits a byte.
std::string ToHex(std::uint8_t byte);
std::string ToHex(Platform::ByteView bytes);
std::string ToHex(Platform::ByteView bytes, std::size_t offset, std::size_t count);
/// `format` is "X" or "x" (hexadecimal) or "D" (decimal), then the least number of digits if wanted: "x2",
/// "D3". Anything else throws `std::invalid_argument`.
std::string ToHex(Platform::ByteView bytes, std::string_view format);

/// What is not UTF-8 gives U+FFFD.
std::string Utf8ToStr(Platform::ByteView bytes);
std::string Utf8ToStr(Platform::ByteView bytes, std::size_t index, std::size_t count);
/// The default encoding is UTF-8.
std::string ToStr(Platform::ByteView bytes);
std::string ToStr(Platform::ByteView bytes, std::size_t index, std::size_t count);

/// Little-endian, in as many bytes as the value's type has.
template <std::integral T>
void WriteTo(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    Platform::WriteLittleEndian(bytes, offset, value);
}

}  // namespace KCPNetwork::ByteHelper
