// The device's clock, corrected by network time. All times are Unix seconds. Main thread only.
#pragma once

#include <cstdint>

namespace Patch::PatchUtil {

/// Game seconds between two measurements in the background.
inline constexpr float TIMESTAMP_GETCDCFG = 30;

std::int64_t GetLocalTimestamp();
/// Device time plus the last measured offset. A measurement that no server answered resets the offset.
std::int64_t GetNetworkTimestamp();
/// Measures now, blocking, and gives the time found.
std::int64_t GetNetworkTimestampSync();
/// Once a frame: counts down to the next measurement, and starts it.
void UpdateSetNetworkTime();

}  // namespace Patch::PatchUtil
