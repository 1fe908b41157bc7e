#include "launch/base/network_clock.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "devserver/udp_responder.h"
#include "launch/base/network_time_util.h"
#include "support/test_engine.h"

using namespace Patch;
using namespace Platform;
using namespace std::chrono_literals;
using testing::AllOf;
using testing::Ge;
using testing::Lt;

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

/// The names that a name server was asked for, from its own thread.
struct AskedNames {
    std::vector<std::string> Take() {
        const std::lock_guard lock(mutex);
        return std::exchange(names, {});
    }

    std::mutex mutex;
    std::vector<std::string> names;
};

/// A name server's answer to `query`: 127.0.0.1 for the name asked, or that there is no such name.
Bytes NameServerAnswer(ByteView query, bool known, AskedNames& asked) {
    constexpr std::size_t headerSize = 12;
    std::string name;
    std::size_t at = headerSize;
    for (; at < query.size() && query[at] != 0; at += 1 + query[at]) {
        if (!name.empty()) name += '.';
        name += AsText(query.subspan(at + 1, query[at]));
    }
    {
        const std::lock_guard lock(asked.mutex);
        asked.names.push_back(name);
    }
    Bytes answer(query.begin(), query.begin() + static_cast<std::ptrdiff_t>(at + 5));  // the question
    answer[2] = 0x81;                 // an answer to a recursive query
    answer[3] = known ? 0x80 : 0x83;  // or "no such name"
    answer[7] = known ? 1 : 0;        // answers
    answer[11] = 0;                   // and no additional records
    if (known) {
        const Bytes record{0xC0, 0x0C, 0, 1, 0,   1, 0, 0,
                           0,    60,   0, 4, 127, 0, 0, 1};  // A, at the question's name
        answer.insert(answer.end(), record.begin(), record.end());
    }
    return answer;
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

TEST(NetworkTimeTest, LooksTheNameUpAtTheSettingsNameServerWhenThereIsOne) {
    const UdpResponder timeServer(0, [](ByteView) { return Answer(3'913'056'000); });
    for (const bool known : {true, false}) {
        AskedNames asked;
        const UdpResponder nameServer(0,
                                      [&](ByteView query) { return NameServerAnswer(query, known, asked); });
        Testing::TestEngine engine([&](EngineOptions& options) {
            options.settings.nameServer = NameServer{"127.0.0.1", nameServer.Port()};
        });
        EXPECT_EQ(NetworkTimeUtil::GetNetworkTime({"time.orvi.test", timeServer.Port()}, 30s),
                  known ? 1'704'067'200 : 0);
        EXPECT_THAT(asked.Take(), testing::ElementsAre("time.orvi.test"));
        EXPECT_EQ(engine.log.Count("获取网络时间失败: time.orvi.test"), known ? 0 : 1);
    }
}

TEST(NetworkClockTest, TheFirstMeasurementAsksEveryServerAtOnceAndWaitsOnlyForTheFirstAnswer) {
    struct Case {
        const char* what;
        /// Where the one server that answers, after a second, stands among fifteen that never do.
        std::optional<std::size_t> answering;
        /// One more server, whose name is looked up at a name server that never answers.
        bool hangingName;
        double seconds;
    };
    const Case cases[] = {
        {"the first server answers", 0, false, 1},
        {"the last server answers", 15, false, 1},
        {"a server answers while a look-up hangs", 7, true, 1},
        {"no server answers", std::nullopt, false, 2},
        {"no server answers and a look-up hangs", std::nullopt, true, 3},
    };
    Testing::TestEngine engine;
    const UdpResponder silentNameServer(0, [](ByteView) { return Bytes(); });
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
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
        if (testCase.answering) {
            servers.insert(servers.begin() + static_cast<std::ptrdiff_t>(*testCase.answering),
                           std::make_unique<UdpResponder>(0, [&](ByteView) {
                               std::this_thread::sleep_for(1s);
                               askedBeforeTheAnswer = silentAsked.load();
                               return Answer(1'700'000'090U + 2'208'988'800U);
                           }));
        }
        engine.Restart([&](EngineOptions& options) {
            for (const auto& server : servers) options.settings.timeServers.push_back(AddressOf(*server));
            if (!testCase.hangingName) return;
            options.settings.timeServers.push_back({"time.orvi.test"});
            options.settings.nameServer = NameServer{"127.0.0.1", silentNameServer.Port()};
        });

        const auto started = std::chrono::steady_clock::now();
        const std::int64_t measured = PatchUtil::GetNetworkTimestampSync();
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
        EXPECT_THAT(waited.count(), AllOf(Ge(testCase.seconds - 0.02), Lt(testCase.seconds + 0.8)));
        EXPECT_EQ(measured, testCase.answering ? 1'700'000'090 : 1'700'000'000);
        EXPECT_EQ(PatchUtil::GetNetworkTimestamp() - PatchUtil::GetLocalTimestamp(),
                  testCase.answering ? 90 : 0);
        if (testCase.answering) {
            EXPECT_EQ(askedBeforeTheAnswer, 15);
        }
    }
    EXPECT_EQ(engine.log.Count("GetNetworkTimePool获取网络时间：1700000090"), 3);
    EXPECT_EQ(engine.log.Count("GetNetworkTimePool没获取道网络时间"), 2);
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
