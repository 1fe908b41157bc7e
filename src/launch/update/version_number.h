// Application versions: "a.b.c" as text, and a * 10000000 + b * 100000 + c on the wire. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Patch {

inline constexpr std::int32_t versionBase1 = 10'000'000;
inline constexpr std::int32_t versionBase2 = 100'000;

/// The first three parts, which compare as versions do. Throws `std::invalid_argument` unless they are
/// decimal integers.
std::array<std::int32_t, 3> SplitVersion(std::string_view version);
/// Throws like `SplitVersion`, and also when the result does not fit.
std::int32_t PackVersion(std::string_view version);
std::string UnpackVersion(std::int32_t number);

}  // namespace Patch
