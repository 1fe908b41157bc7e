#include <latch>

#include "channel_probe.h"
#include "network/tcp/one_thread_synchronization_context.h"
#include "network/tcp/t_service.h"
#include "support/test_engine.h"
#include "test_servers.h"

using namespace KCPNetwork;
using namespace Platform;
using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

struct Client : ChannelProbe {
    Client(const LoopbackSocket& server, int width) : Client(server, std::make_unique<TService>(width)) {}
    Client(const LoopbackSocket& server, std::unique_ptr<TService> made)
        : ChannelProbe(made->ConnectChannel(server.Address())), service(std::move(made)) {
        channel->Start();
    }

    [[nodiscard]] bool PumpUntil(const std::function<bool()>& condition) const {
        return Eventually([&] {
            service->Update();
            OneThreadSynchronizationContext::Instance().Update();
            return condition();
        });
    }
    [[nodiscard]] bool PumpUntilError() const {
        return PumpUntil([this] { return !errors.empty(); });
    }

    LogCapture log;
    std::unique_ptr<TService> service;
};

TEST(TChannelTest, ThePrefixCountsTheBytesFromThePositionOn) {
    const std::pair<int, Bytes> cases[] = {{2, {3, 0, 7, 8, 9}}, {4, {3, 0, 0, 0, 7, 8, 9}}};
    for (const auto& [width, expected] : cases) {
        Bytes wire;
        StreamServer server([&, size = expected.size()](Peer& peer) { wire = peer.Read(size); });
        const Client client(server, width);
        client.Send(Bytes{5, 6, 7, 8, 9}, 2);
        ASSERT_TRUE(client.PumpUntilError());
        server.Join();
        EXPECT_EQ(wire, expected);
        EXPECT_THAT(client.errors, ElementsAre(ErrorCode::ERR_PeerDisconnect));
    }
}

TEST(TChannelTest, PacketsQueuedBeforeConnectingComeBackInOrderThroughAFullSocket) {
    for (const int width : {2, 4}) {
        const StreamServer server(&Peer::Echo);
        const Client client(server, width);
        client.channel->Start();
        const std::size_t largest = width == 2 ? 65535 : 1048560;
        std::vector<Bytes> packets{MakePacket(8192 - width), MakePacket(2), MakePacket(20000)};
        for (int i = 0; i < 8; ++i) packets.push_back(MakePacket(largest, i));
        for (const Bytes& packet : packets) client.Send(packet);
        EXPECT_THAT([&] { client.Send(Bytes(largest + 1)); },
                    ThrowsMessage<std::invalid_argument>(
                        StrEq("send packet too large: " + std::to_string(largest + 1))));

        ASSERT_TRUE(client.PumpUntil([&] { return client.packets.size() == packets.size(); }));
        EXPECT_TRUE(client.packets == packets);
        EXPECT_EQ(client.connects, 1);
        EXPECT_THAT(client.log.Lines(), ElementsAre("connect success"));
    }
}

TEST(TChannelTest, SocketFailuresAreRaisedByTheirPortableNumbers) {
    const Client refused(LoopbackSocket(SOCK_STREAM), 2);
    ASSERT_TRUE(refused.PumpUntilError());
    EXPECT_THAT(refused.errors, ElementsAre(10061));
    EXPECT_EQ(refused.connects, 0);

    const StreamServer server([](Peer& peer) {
        peer.Read(4);
        peer.ResetOnClose();
    });
    const Client reset(server, 2);
    reset.Send(MakePacket(2));
    ASSERT_TRUE(reset.PumpUntilError());
    EXPECT_THAT(reset.errors, ElementsAre(10054));
}

TEST(TChannelTest, AThrowingCallbackIsLoggedAndABadPrefixEndsTheReceiving) {
    const StreamServer server([](Peer& peer) {
        peer.Write(Bytes{2, 0, 1, 1, 2, 0, 2, 2, 1, 0, 2, 0, 3, 3});
    });
    const Client client(server, 2);
    client.channel->ReadCallback.Add([](MemoryStream&) { throw std::runtime_error("broken handler"); });
    ASSERT_TRUE(client.PumpUntilError());
    EXPECT_THAT(client.packets, ElementsAre(Bytes{1, 1}, Bytes{2, 2}));
    EXPECT_THAT(client.errors, ElementsAre(ErrorCode::ERR_SocketError));
    EXPECT_EQ(client.log.Count("broken handler"), 2);
    EXPECT_TRUE(client.log.Contains("ip: " + server.Address() + " recv packet size error:,"));
}

TEST(TChannelTest, ACallbackMayDisposeTheChannelAndLetGoOfIt) {
    for (const bool onConnect : {true, false}) {
        const StreamServer server([](Peer& peer) { peer.Write(Bytes{2, 0, 1, 1, 2, 0, 2, 2}); });
        Client client(server, 2);
        const auto leave = [&](auto&&...) {
            client.channel->Dispose();
            client.service->Dispose();
            client.channel = nullptr;
            client.service->ConnectChannel(server.Address());
        };
        onConnect ? client.channel->ConnectCallback.Add(leave) : client.channel->ReadCallback.Add(leave);
        ASSERT_TRUE(client.PumpUntil([&] { return !client.channel; }));
        EXPECT_EQ(client.packets.size(), onConnect ? 0 : 1);
        EXPECT_THAT(client.errors, IsEmpty());
    }
}

TEST(TChannelTest, ACompletionMayOutliveItsChannel) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::latch accepted(1);
        const StreamServer server([&](Peer&) { accepted.count_down(); });
        TService service(2);
        service.Update();
        const auto channel = service.ConnectChannel(server.Address());
        channel->ConnectCallback.Add([](auto&&...) { ADD_FAILURE() << "the channel had ended"; });
        channel->Start();
        accepted.wait();
        if (attempt % 2) continue;
        channel->Dispose();
        OneThreadSynchronizationContext::Instance().Update();
    }
    OneThreadSynchronizationContext::Instance().Update();
}

TEST(TChannelTest, BadArgumentsReachTheCaller) {
    TService service(3);
    const ChannelProbe probe(service.ConnectChannel("127.0.0.1:9"));
    EXPECT_THAT([&] { probe.Send(MakePacket(2)); },
                ThrowsMessage<std::invalid_argument>(StrEq("packet size must be 2 or 4!")));
    EXPECT_THAT([&] { dynamic_cast<TChannel&>(*probe.channel).SendAsync(Bytes(4), 3, 2); },
                ThrowsMessage<std::out_of_range>(StrEq("socket set buffer error: 4, 3, 2")));
}

TEST(OneThreadSynchronizationContextTest, OtherThreadsQueueAndAnExceptionKeepsTheRest) {
    auto& context = OneThreadSynchronizationContext::Instance();
    std::string calls;
    const auto post = [&](char name) {
        context.Post([&](const auto& state) { calls += *static_cast<char*>(state.get()); },
                     std::make_shared<char>(name));
    };
    std::thread([&] {
        post('a');
        context.Post([](const auto&) { throw std::runtime_error("broken"); }, nullptr);
        context.Post([&](const auto&) { std::thread(post, 'c').join(); }, nullptr);
        post('b');
    }).join();
    post('m');
    EXPECT_THROW(context.Update(), std::runtime_error);
    EXPECT_EQ(calls, "ma");
    context.Update();
    EXPECT_EQ(calls, "mabc");
}

}  // namespace
