#include "launch/update/version_number.h"

#include <fmt/core.h>

#include <stdexcept>
#include <utility>

#include "platform/core/text.h"

using namespace Platform;

namespace Patch {

std::array<std::int32_t, 3> SplitVersion(std::string_view version) {
    const auto pieces = Split(version, '.');
    std::array<std::int32_t, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto part = i < pieces.size() ? ParseInteger<std::int32_t>(pieces[i]) : std::nullopt;
        if (!part || *part < 0) {
            throw std::invalid_argument(fmt::format("the version \"{}\" is not of the form a.b.c", version));
        }
        parts[i] = *part;
    }
    return parts;
}

std::int32_t PackVersion(std::string_view version) {
    const auto [a, b, c] = SplitVersion(version);
    const std::int64_t number = std::int64_t{a} * versionBase1 + std::int64_t{b} * versionBase2 + c;
    if (!std::in_range<std::int32_t>(number)) {
        throw std::invalid_argument(fmt::format("the version \"{}\" is too large to be packed", version));
    }
    return static_cast<std::int32_t>(number);
}

std::string UnpackVersion(std::int32_t number) {
    const std::int32_t rest = number % versionBase1;
    return fmt::format("{}.{}.{}", number / versionBase1, rest / versionBase2, rest % versionBase2);
}

}  // namespace Patch
