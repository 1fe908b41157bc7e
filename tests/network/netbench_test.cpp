#include "support/test_engine.h"
#include "test_servers.h"

using namespace Platform;
using namespace Testing;
using testing::HasSubstr;
using testing::MatchesRegex;

namespace {

std::vector<std::string> Command(const std::string& transport, const std::string& address, int count,
                                 int size) {
    return {ProgramPath("orvi-netbench"), transport, address, "--count", std::to_string(count), "--size",
            std::to_string(size)};
}

void ExpectSuccess(Process& bench, int count) {
    EXPECT_EQ(bench.Wait(), 0);
    EXPECT_THAT(bench.Output(), MatchesRegex("echoed=" + std::to_string(count) +
                                             " seconds=[0-9.]+ p50_ms=[0-9.]+ p99_ms=[0-9.]+\n"));
}

TEST(NetbenchTest, EchoesOverTheStreamTransports) {
    const std::tuple<std::string, void (Peer::*)(), int> cases[] = {
        {"tcp2", &Peer::Echo, 65535}, {"tcp4", &Peer::Echo, 70000}, {"ws", &Peer::EchoFrames, 2}};
    for (const auto& [transport, script, size] : cases) {
        const StreamServer server(script);
        Process bench(Command(transport, (transport == "ws" ? "ws://" : "") + server.Address(), 40, size));
        ExpectSuccess(bench, 40);
    }
}

TEST(NetbenchTest, TheLargestKcpPacketsDoNotOverrunTheChannel) {
    KcpServer server;
    Process bench(Command("kcp", server.Address(), 6, 65535));
    ASSERT_TRUE(Eventually([&] {
        server.Pump();
        for (const Bytes& packet : std::exchange(server.messages, {})) {
            server.Send(ByteView(packet).first(packet.size() / 2));
            server.Send(ByteView(packet).subspan(packet.size() / 2));
        }
        return bench.ExitStatus().has_value();
    }));
    ExpectSuccess(bench, 6);
}

TEST(NetbenchTest, AWrongOrMissingEchoFails) {
    const std::pair<std::function<void(Peer&)>, const char*> cases[] = {
        {[](Peer& peer) {
             const Bytes first = peer.Read(10);
             peer.Write(first);
             peer.Write(first);
             for (;;) peer.Read(1);
         },
         "echo 2 is not what was sent"},
        {[](Peer& peer) { peer.Write(ByteView(peer.Read(30)).first(10)); }, "error 102008"},
    };
    for (const auto& [script, complaint] : cases) {
        const StreamServer server(script);
        Process bench(Command("tcp2", server.Address(), 3, 8));
        EXPECT_EQ(bench.Wait(), 1);
        EXPECT_THAT(bench.Output(), HasSubstr("echoed=1 "));
        EXPECT_THAT(bench.Errors(), HasSubstr(complaint));
    }
}

}  // namespace
