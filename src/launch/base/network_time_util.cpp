#include "launch/base/network_time_util.h"

#include <array>
#include <stdexcept>
#include <thread>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/net/udp_exchange.h"

using namespace Platform;

namespace Patch::NetworkTimeUtil {
namespace {

constexpr std::chrono::milliseconds poolTimeout{2000};
constexpr std::size_t packetSize = 48;
constexpr std::size_t transmitSecondsOffset = 40;
constexpr std::uint32_t secondsFrom1900To1970 = 2'208'988'800;

std::int64_t Ask(const TimeServer& server, std::chrono::milliseconds timeout) {
    constexpr std::array<std::uint8_t, packetSize> request{0x1B};  // version 3, client
    const Bytes answer = UdpExchange(server.host, server.port, request, timeout);
    if (answer.size() < packetSize) throw std::runtime_error(server.host + ": the answer is too short");

    std::uint32_t seconds = 0;
    for (std::size_t i = 0; i < 4; ++i) seconds = seconds << 8 | answer[transmitSecondsOffset + i];
    if (seconds == 0) throw std::runtime_error(server.host + ": the answer holds no time");
    // Subtracting modulo 2^32 stays right when the server's counter wraps in 2036.
    return static_cast<std::uint32_t>(seconds - secondsFrom1900To1970);
}

std::shared_ptr<TimeQuery> AskAll(const std::vector<TimeServer>& servers, std::chrono::milliseconds timeout) {
    auto query = std::make_shared<TimeQuery>();
    if (servers.empty()) query->Succeed();
    const auto report = [query, left = std::make_shared<std::size_t>(servers.size())](std::int64_t seconds) {
        if (query->IsDone()) return;
        query->seconds = seconds;
        if (--*left == 0 || seconds != 0) query->Succeed();
    };
    for (const TimeServer& server : servers) {
        // Detached, because a name look-up cannot be interrupted and must not hold up quitting.
        std::thread([server, timeout, report, mainThread = GetMainThread()] {
            std::int64_t seconds = 0;
            try {
                seconds = Ask(server, timeout);
            } catch (const std::exception&) {
                // Not logged: offline, every refresh would add a line for every server.
            }
            mainThread->Post([report, seconds] { report(seconds); });
        }).detach();
    }
    return query;
}

}  // namespace

std::int64_t GetNetworkTime(const TimeServer& server, std::chrono::milliseconds timeout) {
    try {
        return Ask(server, timeout);
    } catch (const std::exception& error) {
        Log::Info("获取网络时间失败: {}", error.what());
        return 0;
    }
}

std::shared_ptr<TimeQuery> GetNetworkTimeAsync(const TimeServer& server, std::chrono::milliseconds timeout) {
    return AskAll({server}, timeout);
}

std::int64_t GetNetworkTimePool() {
    for (const TimeServer& server : GetSettings().timeServers) {
        if (GetEngine().IsQuitting()) break;
        if (const std::int64_t seconds = GetNetworkTime(server, poolTimeout)) {
            Log::Info("GetNetworkTimePool获取网络时间：{}", seconds);
            return seconds;
        }
    }
    Log::Info("GetNetworkTimePool没获取道网络时间");
    return 0;
}

std::shared_ptr<TimeQuery> GetNetworkTimeAsyncPool() {
    return AskAll(GetSettings().timeServers, poolTimeout);
}

std::uint32_t SwapEndianness(std::uint64_t value) {
    return __builtin_bswap32(static_cast<std::uint32_t>(value));
}

}  // namespace Patch::NetworkTimeUtil
