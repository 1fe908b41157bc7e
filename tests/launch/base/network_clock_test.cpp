/*
 * Checks how the time is read from UDP time servers, how the first measurement treats many
 * servers, and how the offset is refreshed later. UdpResponder servers on the loopback address
 * play the time servers, and their addresses go to NetworkTimeUtil directly or into the engine's
 * settings. The expected offsets are relative to the engine's own clock, which starts at
 * 1700000000, so a server that is 90 seconds ahead answers 1700000090.
 */
#include "launch/base/network_clock.h"

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "devserver/udp_responder.h"
#include "launch/base/network_time_util.h"
#include "support/own_network.h"
#include "support/temp_dir.h"
#include "support/test_engine.h"

using namespace Patch;
using namespace Platform;
using namespace std::chrono_literals;
using testing::AllOf;
using testing::Ge;
using testing::Lt;

namespace {

// Builds an NTP answer with the transmit time in bytes 40 to 43, highest byte first: 100 gives 0,
// 0, 0, 100. A size below 48 cuts the end off, which makes an answer that is too short.
Bytes Answer(std::uint32_t secondsSince1900, std::size_t size = 48) {
    Bytes answer(48);
    for (int i = 0; i < 4; ++i) answer[40 + i] = static_cast<std::uint8_t>(secondsSince1900 >> (24 - 8 * i));
    answer.resize(size);
    return answer;
}

TimeServer AddressOf(const UdpResponder& server) {
    return {"127.0.0.1", server.Port()};
}

/// Runs `body` in a network and a file system view of the test's own, in which names are looked up at
/// 127.0.0.1:53, where a name server takes every question and never answers. So a look-up hangs there as it
/// does behind a broken network, and no question leaves this machine. Gives the child's status, as
/// `InNetworkOfItsOwn` does.
int InPrivateNetworkWithSilentNameServer(const std::function<void()>& body) {
    return Testing::InNetworkOfItsOwn(
        [&] {
            // Without a resolv.conf the resolver asks 127.0.0.1 anyway.
            if (std::filesystem::exists("/etc/resolv.conf")) {
                // The folder is deleted at the end of this block, but the bind mount keeps the
                // file itself alive at /etc/resolv.conf.
                const Testing::TempDir folder;
                const auto file = Testing::WriteFile(folder / "resolv.conf", "nameserver 127.0.0.1\n");
                // Making the mounts private comes first, so that the bind mount does not spread to
                // the rest of the system. Status 77 tells the parent to skip the test.
                if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount(file.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
                    _exit(77);
            }
            // Has to live until the body returns, or questions to port 53 would be refused at once
            // instead of hanging.
            const UdpResponder silentNameServer(53, [](ByteView) { return Bytes(); });
            body();
        },
        {.ownMounts = true});
}

TEST(NetworkTimeTest, ReadsTheTransmitTimeAndRejectsAnswersWithoutOne) {
    Testing::TestEngine engine;
    // The seconds from 1900 to 1970 are 2208988800, and 3913056000 less that is 1704067200. A
    // value of 100 is taken as lying past the 32-bit wrap: 4294967296 + 100 - 2208988800 =
    // 2085978596. Too short an answer and a zero time both give 0.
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
    // Five reads fail, two for each of the two bad answers and one for the silent server, but just
    // three lines are expected.
    EXPECT_EQ(engine.log.Count("获取网络时间失败: "), 3);
}

TEST(NetworkClockTest, TheFirstMeasurementAsksEveryServerAtOnceAndWaitsOnlyForTheFirstAnswer) {
    struct Case {
        const char* what;
        /// Where the one server that answers, after a second, stands among fifteen that never do.
        std::optional<std::size_t> answering;
        /// One more server, whose name is looked up in vain for longer than the wait may last.
        bool hangingName;
        // The wait expected in real time. An answer ends it after the second that its server
        // sleeps; without one it lasts 2 s, or 3 s if a look-up is still hanging.
        double seconds;
    };
    const Case cases[] = {
        {"the first server answers", 0, false, 1},
        {"the last server answers", 15, false, 1},
        {"a server answers while a look-up hangs", 7, true, 1},
        {"no server answers", std::nullopt, false, 2},
        {"no server answers and a look-up hangs", std::nullopt, true, 3},
    };
    // Where no name can be had at all, so that none is looked up beyond this machine.
    const int status = InPrivateNetworkWithSilentNameServer([&] {
        Testing::TestEngine engine;
        for (const Case& testCase : cases) {
            SCOPED_TRACE(testCase.what);
            // Both counters are declared before the servers, so they outlive the responders whose
            // handlers write to them.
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
                                   // Read after the sleep, by which time all fifteen silent
                                   // servers must have been asked. Had they been asked in turn, a
                                   // client still waiting for the first server would leave this at
                                   // 0.
                                   askedBeforeTheAnswer = silentAsked.load();
                                   return Answer(1'700'000'090U + 2'208'988'800U);
                               }));
            }
            // The servers are bound to port 0 and so get their ports from the system; the settings
            // can be filled only once they exist.
            engine.Restart([&](EngineOptions& options) {
                for (const auto& server : servers) options.settings.timeServers.push_back(AddressOf(*server));
                if (testCase.hangingName) options.settings.timeServers.push_back({"time.orvi.test"});
            });

            const auto started = std::chrono::steady_clock::now();
            const std::int64_t measured = PatchUtil::GetNetworkTimestampSync();
            const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - started;
            // The upper margin stays below a second so that waits of 1, 2 and 3 s cannot be
            // mistaken for each other.
            EXPECT_THAT(waited.count(), AllOf(Ge(testCase.seconds - 0.02), Lt(testCase.seconds + 0.8)));
            EXPECT_EQ(measured, testCase.answering ? 1'700'000'090 : 1'700'000'000);
            EXPECT_EQ(PatchUtil::GetNetworkTimestamp() - PatchUtil::GetLocalTimestamp(),
                      testCase.answering ? 90 : 0);
            if (testCase.answering) {
                EXPECT_EQ(askedBeforeTheAnswer, 15);
            }
        }
        // The log carries on through each Restart, so these totals cover all five cases: three
        // with an answer and two without.
        EXPECT_EQ(engine.log.Count("GetNetworkTimePool获取网络时间：1700000090"), 3);
        EXPECT_EQ(engine.log.Count("GetNetworkTimePool没获取道网络时间"), 2);
    });
    if (status == 77) GTEST_SKIP() << "this system gives a test no network of its own";
    EXPECT_EQ(status, 0) << "the cases above failed in the child process";
}

TEST(NetworkClockTest, KeepsTheOffsetOfTheLastMeasurementAndRefreshesItEvery30Seconds) {
    constexpr std::uint32_t start = 1'700'000'000U + 2'208'988'800U;
    std::atomic<std::uint32_t> serverTime = start + 90;
    std::atomic<int> requests = 0;
    // Its zero time is rejected, so the offset has to come from the other server even though this
    // one is listed first.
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
    // Half a second short of the refresh: the offset still stands, and the good server has been
    // asked just once.
    engine.Advance(29.5);
    EXPECT_EQ(offset(), 90);
    EXPECT_EQ(requests, 1);

    // The refresh falls due 30 seconds after the start, when the local clock reads 1700000030. A
    // server 7 seconds behind that gives an offset of -7.
    serverTime = start + 30 - 7;
    engine.Advance(1);
    EXPECT_TRUE(engine.StepUntil([&] { return offset() == -7; }));

    // A zero time counts as no answer. The refresh then sets the offset back to 0 instead of
    // keeping -7, and the request count of 3 shows that the server was asked.
    serverTime = 0;
    engine.Advance(30);
    EXPECT_TRUE(engine.StepUntil([&] { return offset() == 0; }));
    EXPECT_EQ(requests, 3);
}

}  // namespace
