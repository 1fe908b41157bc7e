#include "launch/base/network_time_util.h"

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/net/udp_exchange.h"

using namespace Platform;

namespace Patch::NetworkTimeUtil {
namespace {

constexpr std::chrono::milliseconds poolTimeout{2000};
constexpr std::chrono::milliseconds lookUpAllowance{1000};
constexpr std::size_t packetSize = 48;
constexpr std::size_t transmitSecondsOffset = 40;
constexpr std::uint32_t secondsFrom1900To1970 = 2'208'988'800;

/// The settings' name server, read on the main thread for the threads that look names up.
std::optional<IPEndPoint> NameServer() {
    const auto& nameServer = GetSettings().nameServer;
    if (!nameServer) return std::nullopt;
    return IPEndPoint::Parse(nameServer->host, nameServer->port);  // checked as the settings were read
}

std::int64_t Ask(const TimeServer& server, std::chrono::milliseconds timeout,
                 const std::optional<IPEndPoint>& nameServer) {
    constexpr std::array<std::uint8_t, packetSize> request{0x1B};  // version 3, client
    const Bytes answer = UdpExchange(server.host, server.port, request, timeout, nameServer);
    if (answer.size() < packetSize) throw std::runtime_error(server.host + ": the answer is too short");

    std::uint32_t seconds = 0;
    for (std::size_t i = 0; i < 4; ++i) seconds = seconds << 8 | answer[transmitSecondsOffset + i];
    if (seconds == 0) throw std::runtime_error(server.host + ": the answer holds no time");
    // Subtracting modulo 2^32 stays right when the server's counter wraps in 2036.
    return static_cast<std::uint32_t>(seconds - secondsFrom1900To1970);
}

/// Asks each server on a thread of its own, all at once, and hands the result to `report` on that thread:
/// the time, or 0 and the error. The threads are detached, because a name look-up cannot be interrupted and
/// must not hold up quitting; `report` must therefore own whatever it touches.
void AskEach(const std::vector<TimeServer>& servers, std::chrono::milliseconds timeout,
             const std::function<void(std::int64_t seconds, const std::string& error)>& report) {
    const std::optional<IPEndPoint> nameServer = NameServer();
    for (const TimeServer& server : servers) {
        std::thread([server, timeout, nameServer, report] {
            try {
                report(Ask(server, timeout, nameServer), {});
            } catch (const std::exception& error) {
                report(0, error.what());
            }
        }).detach();
    }
}

std::shared_ptr<TimeQuery> AskAll(const std::vector<TimeServer>& servers, std::chrono::milliseconds timeout) {
    auto query = std::make_shared<TimeQuery>();
    if (servers.empty()) query->Succeed();
    const auto finish = [query, left = std::make_shared<std::size_t>(servers.size())](std::int64_t seconds) {
        if (query->IsDone()) return;
        query->seconds = seconds;
        if (--*left == 0 || seconds != 0) query->Succeed();
    };
    // Failures are not logged: offline, every refresh would add a line for every server.
    AskEach(servers, timeout,
            [finish, mainThread = GetMainThread()](std::int64_t seconds, const std::string&) {
                mainThread->Post([finish, seconds] { finish(seconds); });
            });
    return query;
}

/// What the threads of a blocking pool report to the thread that waits.
struct Race {
    std::mutex mutex;
    std::condition_variable changed;
    std::int64_t seconds = 0;
    std::size_t answered = 0;
    std::vector<std::string> unloggedErrors;
};

}  // namespace

std::int64_t GetNetworkTime(const TimeServer& server, std::chrono::milliseconds timeout) {
    try {
        return Ask(server, timeout, NameServer());
    } catch (const std::exception& error) {
        Log::Info("获取网络时间失败: {}", error.what());
        return 0;
    }
}

std::shared_ptr<TimeQuery> GetNetworkTimeAsync(const TimeServer& server, std::chrono::milliseconds timeout) {
    return AskAll({server}, timeout);
}

std::int64_t GetNetworkTimePool() {
    const std::vector<TimeServer>& servers = GetSettings().timeServers;
    const auto race = std::make_shared<Race>();
    AskEach(servers, poolTimeout, [race](std::int64_t seconds, const std::string& error) {
        const std::lock_guard lock(race->mutex);
        ++race->answered;
        if (seconds == 0) race->unloggedErrors.push_back(error);
        if (race->seconds == 0) race->seconds = seconds;
        race->changed.notify_all();
    });

    // The time-out does not cover the look-up, so a server whose name hangs could hold up the wait; the
    // deadline ends it.
    const auto deadline = std::chrono::steady_clock::now() + poolTimeout + lookUpAllowance;
    std::unique_lock lock(race->mutex);
    while (true) {
        const bool over = !race->changed.wait_until(lock, deadline, [&] {
            return race->seconds != 0 || race->answered == servers.size() || !race->unloggedErrors.empty();
        });
        for (const std::string& error : std::exchange(race->unloggedErrors, {}))
            Log::Info("获取网络时间失败: {}", error);
        if (race->seconds != 0) {
            Log::Info("GetNetworkTimePool获取网络时间：{}", race->seconds);
            return race->seconds;
        }
        if (over || race->answered == servers.size()) break;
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
