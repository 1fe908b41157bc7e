/*
 * Converts between dotted text and the four numbers of a version.
 */
#include "launch/base/version_code.h"

#include <fmt/core.h>

#include "platform/core/text.h"

using namespace Platform;

namespace Patch {

VersionCode VersionCode::GetVersionFromText(std::string_view text) {
    auto pieces = Split(text, '.');
    pieces.resize(4);
    const auto part = [&](int index) { return ParseInteger<std::int32_t>(pieces[index]).value_or(0); };
    return {part(0), part(1), part(2), part(3)};
}

std::string VersionCode::ToVersion() const {
    return fmt::format("{}.{}.{}.{}", mainNo, secondaryNo, gameplayNo, buildNo);
}

}  // namespace Patch
