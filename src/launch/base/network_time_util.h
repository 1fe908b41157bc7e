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

/// Asks the settings' servers all at once, their names looked up at the settings' name server when they name
/// one, and gives the first answer. Blocks until then or until every
/// server has failed: about 2 s at worst, and never more than 3 s, however long a name look-up takes. Each
/// failure that comes in meanwhile is logged.
std::int64_t GetNetworkTimePool();
/// The same, without blocking and without logging the failures.
std::shared_ptr<TimeQuery> GetNetworkTimeAsyncPool();

/// The low 32 bits, in reverse byte order.
std::uint32_t SwapEndianness(std::uint64_t value);

}  // namespace Patch::NetworkTimeUtil
