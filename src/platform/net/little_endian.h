// Integers as they stand on the wire. Both directions throw `std::out_of_range` beyond the bytes.
#pragma once

#include <concepts>
#include <stdexcept>
#include <type_traits>

#include "platform/core/bytes.h"

namespace Platform {

/// `count` bytes from `offset` on.
template <typename Byte>
std::span<Byte> Slice(std::span<Byte> bytes, std::size_t offset, std::size_t count) {
    // Comparing with what remains after the offset avoids the sum of offset and count, which could
    // wrap.
    if (offset > bytes.size() || count > bytes.size() - offset) {
        throw std::out_of_range("a position lies outside the bytes");
    }
    return bytes.subspan(offset, count);
}

template <std::integral T>
T ReadLittleEndian(ByteView bytes, std::size_t offset = 0) {
    std::uint64_t value = 0;
    int shift = 0;
    // Each byte is widened to 64 bits before the shift, so the last byte of an eight-byte integer
    // can move up by 56. The bytes 0x34, 0x12 give 0x1234.
    for (const std::uint64_t byte : Slice(bytes, offset, sizeof(T))) {
        value |= byte << shift;
        shift += 8;
    }
    return static_cast<T>(value);
}

template <std::integral T>
void WriteLittleEndian(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    // As an unsigned number, a 16-bit -2 is 0xFFFE and is written as 0xFE, 0xFF.
    std::uint64_t rest = static_cast<std::make_unsigned_t<T>>(value);
    for (std::uint8_t& byte : Slice(bytes, offset, sizeof(T))) {
        byte = static_cast<std::uint8_t>(rest);
        rest >>= 8;
    }
}

}  // namespace Platform
