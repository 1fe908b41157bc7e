#include "launch/base/network_clock.h"

#include <atomic>
#include <optional>
#include <thread>

#include "devserver/udp_responder.h"
#include "launch/base/network_time_util.h"
#include "support/test_engine.h"

using namespace Patch;
using namespace Platform;
using namespace std::chrono_literals;

namespace {

Bytes Answer(std::uint32_t secondsSince1900, std::size_t size = 48) {
    Bytes answer(48);
    for (int i = 0; i < 4; ++i) answer[40 + i] = static_cast<std::uint8_t>(secondsSince1900 >> (24 - 8 * i));
    answer.resize(size);
    return answer;
}

TimeServer AddressOf(const UdpResponder& server) {
    return {"127.0.0.1", server.Port()};
}

TEST(NetworkTimeTest, ReadsTheTransmitTimeAndRejectsAnswersWithoutOne) {
    Testing::TestEngine engine;
    const std::pair<Bytes, std::int64_t> cases[] = {
        {Answer(3'913'056'000), 1'704'067'200},
        {Answer(100), 2'085'978'596},  // after the wrap in 2036
        {Answer(3'913'056'000, 47), 0},
        {Answer(0), 0},
    };
    for (const auto& testCase : cases) {
        const UdpResponder server(0, [&](ByteView request) {
            Bytes expected(48);
            expected[0] = 0x1B;
            EXPECT_EQ(AsText(request), AsText(expected));
            return testCase.first;
        });
        EXPECT_EQ(NetworkTimeUtil::GetNetworkTime(AddressOf(server), 30s), testCase.second);
        const auto query = NetworkTimeUtil::GetNetworkTimeAsync(AddressOf(server), 30s);
        ASSERT_TRUE(engine.Await(query));
        EXPECT_EQ(query->seconds, testCase.second);
    }
    const UdpResponder silent(0, [](ByteView) { return Bytes(); });
    EXPECT_EQ(NetworkTimeUtil::GetNetworkTime(AddressOf(silent), 20ms), 0);
    EXPECT_EQ(engine.log.Count("获取网络时间失败: "), 3);
}

TEST(NetworkClockTest, TheFirstMeasurementAsksEveryServerAtOnceAndTakesTheFirstAnswer) {
    // Where the one server that answers, after a second, stands among fifteen that never do.
    const std::optional<std::size_t> positions[] = {0, 15, std::nullopt};
    Testing::TestEngine engine;
    for (const auto& position : positions) {
        std::atomic<int> silentAsked = 0;
        std::atomic<int> askedBeforeTheAnswer = -1;
        std::vector<std::unique_ptr<UdpResponder>> servers;
        servers.reserve(16);
        for (int i = 0; i < 15; ++i) {
            servers.push_back(std::make_unique<UdpResponder>(0, [&](ByteView) {
                ++silentAsked;
                return Bytes();
            }));
        }
        if (position) {
            servers.insert(servers.begin() + static_cast<std::ptrdiff_t>(*position),
                           std::make_unique<UdpResponder>(0, [&](ByteView) {
                               std::this_thread::sleep_for(1s);
                               askedBeforeTheAnswer = silentAsked.load();
                               return Answer(1'700'000'090U + 2'208'988'800U);
                           }));
        }
        engine.Restart([&](EngineOptions& options) {
            for (const auto& server : servers) options.settings.timeServers.push_back(AddressOf(*server));
        });

        const auto started = std::chrono::steady_clock::now();
        const std::int64_t measured = PatchUtil::GetNetworkTimestampSync();
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_LT(waited, 5s);
        EXPECT_EQ(measured, position ? 1'700'000'090 : 1'700'000'000);
        EXPECT_EQ(PatchUtil::GetNetworkTimestamp() - PatchUtil::GetLocalTimestamp(), position ? 90 : 0);
        if (position) {
            EXPECT_EQ(askedBeforeTheAnswer, 15);
        }
    }
    EXPECT_EQ(engine.log.Count("GetNetworkTimePool获取网络时间：1700000090"), 2);
    EXPECT_EQ(engine.log.Count("GetNetworkTimePool没获取道网络时间"), 1);
}

TEST(NetworkClockTest, KeepsTheOffsetOfTheLastMeasurementAndRefreshesItEvery30Seconds) {
    constexpr std::uint32_t start = 1'700'000'000U + 2'208'988'800U;
    std::atomic<std::uint32_t> serverTime = start + 90;
    std::atomic<int> requests = 0;
    const UdpResponder broken(0, [](ByteView) { return Answer(0); });
    const UdpResponder good(0, [&](ByteView) {
        ++requests;
        return Answer(serverTime);
    });
    Testing::TestEngine engine([&](EngineOptions& options) {
        options.settings.timeServers = {AddressOf(broken), AddressOf(good)};
    });
    const auto offset = [] { return PatchUtil::GetNetworkTimestamp() - PatchUtil::GetLocalTimestamp(); };

    EXPECT_EQ(PatchUtil::GetNetworkTimestampSync(), 1'700'000'090);
    GetEngine().drawPhase.Add(&PatchUtil::UpdateSetNetworkTime);
    engine.Advance(29.5);
    EXPECT_EQ(offset(), 90);
    EXPECT_EQ(requests, 1);

    serverTime = start + 30 - 7;
    engine.Advance(1);
    EXPECT_TRUE(engine.StepUntil([&] { return offset() == -7; }));

    serverTime = 0;
    engine.Advance(30);
    EXPECT_TRUE(engine.StepUntil([&] { return offset() == 0; }));
    EXPECT_EQ(requests, 3);
}

}  // namespace
