// The time since 1970, UTC, by the device's own clock. Any thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace KCPNetwork::TimeHelper {

/// In milliseconds.
inline std::int64_t ClientNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

inline std::int64_t ClientNowSeconds() {
    return ClientNow() / 1000;
}

inline std::int64_t Now() {
    return ClientNow();
}

}  // namespace KCPNetwork::TimeHelper
