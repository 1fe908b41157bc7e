// A small SNTP client. Times are Unix seconds; 0 means that no server gave a usable answer.
// Call it on the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/engine/operation.h"
#include "platform/engine/settings.h"

namespace Patch::NetworkTimeUtil {

/// Always succeeds, on the main thread.
struct TimeQuery final : Platform::Operation {
    std::int64_t seconds = 0;
};

/// Blocks. A failure is logged.
std::int64_t GetNetworkTime(const Platform::TimeServer& server, std::chrono::milliseconds timeout);
std::shared_ptr<TimeQuery> GetNetworkTimeAsync(const Platform::TimeServer& server,
                                               std::chrono::milliseconds timeout);

/// Asks the settings' servers one after another until one answers or the engine is quitting. Blocks, up to
/// 2 s a server.
std::int64_t GetNetworkTimePool();
/// Asks them all at once; the first answer wins.
std::shared_ptr<TimeQuery> GetNetworkTimeAsyncPool();

/// The low 32 bits, in reverse byte order.
std::uint32_t SwapEndianness(std::uint64_t value);

}  // namespace Patch::NetworkTimeUtil
