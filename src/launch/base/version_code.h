// A four-part version, for the game code. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Patch {

struct VersionCode {
    /// Never fails: a part that is missing or no integer is 0.
    static VersionCode GetVersionFromText(std::string_view text);

    std::string ToVersion() const;
    std::string ToString() const { return ToVersion(); }
    bool IsZero() const { return mainNo == 0 && secondaryNo == 0 && gameplayNo == 0 && buildNo == 0; }

    std::int32_t mainNo = 0;
    std::int32_t secondaryNo = 0;
    std::int32_t gameplayNo = 0;
    std::int32_t buildNo = 0;
};

}  // namespace Patch
