#include "channel_probe.h"
#include "network/byte_helper.h"
#include "network/room/kcp_network_manager.h"
#include "network/room/outer_message_dispatcher.h"
#include "network/tcp/one_thread_synchronization_context.h"
#include "network/tcp/t_service.h"
#include "support/test_engine.h"
#include "test_servers.h"

using namespace KCPNetwork;
using namespace Platform;
using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

struct Dispatcher final : IMessageDispatcher {
    void Dispatch(Session& session, ByteView buffer) override {
        packets.push_back(Copy(buffer));
        if (then) then(session, buffer);
    }

    std::vector<Bytes> packets;
    std::function<void(Session&, ByteView)> then;
};

struct RoomClientTest : testing::Test {
    RoomClientTest() {
        manager.InitService(NetworkProtocol::KCP);
        manager.MessageDispatcher = dispatcher;
        manager.Connect(server.Address());
    }

    [[nodiscard]] bool StepUntil(const std::function<bool()>& condition) {
        return engine.StepUntil([&] {
            server.Pump();
            return condition();
        });
    }

    /// The server's next message, in hexadecimal.
    std::string Received() {
        if (!StepUntil([&] { return !server.messages.empty(); })) return "nothing";
        const std::string text = ByteHelper::ToHex(server.messages.front());
        server.messages.erase(server.messages.begin());
        return text;
    }

    void Introduce() {
        manager.SendHeartBeat();
        Received();
    }

    KcpServer server;
    TestEngine engine;
    KCPNetworkManager& manager = engine.Add<KCPNetworkManager>("GameClient");
    std::shared_ptr<Dispatcher> dispatcher = std::make_shared<Dispatcher>();
};

std::string Hex(std::string_view spaced) {
    return ReplaceAll(spaced, " ", "");
}

TEST_F(RoomClientTest, RequestsAreExactToTheByte) {
    manager.SendLogin(1, 2, "abc");
    manager.SendHeartBeat();
    manager.SendReLogin(-2, 0xFF01, "房", 5);
    manager.SendReadyGame();
    manager.SentDisconnect();
    manager.Send(std::uint16_t{0x1234});
    manager.Send(Bytes{9, 8, 7});

    EXPECT_EQ(Received(), Hex("1B00 1A00 F4BD93AC 6F000000 0100000000000000 0200 0300 616263"));
    EXPECT_EQ(Received(), Hex("0C00 1A00 FAB54E59 6F000000"));
    EXPECT_EQ(Received(), Hex("1F00 1A00 8B3D403F 6F000000 FEFFFFFFFFFFFFFF 01FF 0300 E688BF 05000000"));
    EXPECT_EQ(Received(), Hex("0C00 1A00 DEDCB469 6F000000"));
    EXPECT_EQ(Received(), Hex("0C00 1A00 AFDD854E 6F000000"));
    EXPECT_EQ(Received(), "3412");
    EXPECT_EQ(Received(), "090807");
    EXPECT_THAT(engine.log.Lines(Log::Level::Warning), ElementsAre(std::string(23, '$') + "发送   加载完成"));
    EXPECT_TRUE(engine.log.Contains("send message：4660"));
}

TEST_F(RoomClientTest, ATokenThatDoesNotFitIsRefusedAndNothingIsSent) {
    EXPECT_THROW(manager.SendLogin(1, 2, std::string(65535 - 23, 't')), std::invalid_argument);
    EXPECT_THROW(manager.SendReLogin(1, 2, std::string(65535 - 27, 't'), 3), std::invalid_argument);
    manager.SendLogin(1, 2, std::string(65535 - 24, 't'));
    const std::string longest = Received();
    EXPECT_EQ(longest.size(), 2 * 65535);
    EXPECT_EQ(longest.substr(0, 8), "FFFF1A00");
}

TEST_F(RoomClientTest, TheDispatcherSeesExactlyThePacketAndMaySendItBack) {
    Introduce();
    dispatcher->then = [](Session& session, ByteView packet) { session.Send(packet.subspan(2)); };
    server.Send(Bytes{6, 0, 1, 2, 3, 4});
    server.Send(Bytes{3, 0, 5});
    EXPECT_EQ(Received(), "01020304");
    EXPECT_EQ(Received(), "05");
    EXPECT_THAT(dispatcher->packets, ElementsAre(Bytes{6, 0, 1, 2, 3, 4}, Bytes{3, 0, 5}));

    EXPECT_NO_THROW(OuterMessageDispatcher().Dispatch(*manager.Session(), Bytes(11)));
    EXPECT_NO_THROW(OuterMessageDispatcher().Dispatch(*manager.Session(), Bytes(12)));
}

TEST_F(RoomClientTest, AnErrorEndsTheSessionAndItsCallbackMayStartAfresh) {
    Introduce();
    KcpServer successor;
    const std::weak_ptr<AChannel> first = manager.Service()->GetChannel();
    manager.OnError = [&](int code) {
        EXPECT_EQ(code, 10052);
        manager.InitService(NetworkProtocol::KCP);
        manager.Connect(successor.Address());
        manager.SendHeartBeat();
    };
    server.Send({});
    ASSERT_TRUE(StepUntil([&] {
        successor.Pump();
        return !successor.messages.empty();
    }));
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(manager.Session()->Error(), 0);
    EXPECT_THAT(server.messages, IsEmpty());
    EXPECT_EQ(engine.log.Count("OnError:10052"), 1);
    EXPECT_EQ(engine.log.Count("session dispose: ErrorCode: 10052, please see ErrorCode!"), 1);
}

TEST_F(RoomClientTest, DisposeSaysGoodbyeAndKeepsTheService) {
    manager.Dispose();
    manager.Dispose();
    EXPECT_EQ(Received(), "040000006700");
    EXPECT_THAT(engine.log.Errors(), IsEmpty());
    EXPECT_NO_THROW(manager.Connect(server.Address()));
}

TEST_F(RoomClientTest, WhatIsMissingIsLogged) {
    Introduce();
    manager.MessageDispatcher = nullptr;
    server.Send(MakePacket(12));
    ASSERT_TRUE(StepUntil([&] { return engine.log.Contains("no message dispatcher"); }));

    auto& idle = engine.Add<KCPNetworkManager>();
    idle.InitService(NetworkProtocol::TCP);
    EXPECT_THROW(idle.Connect(server.Address()), std::logic_error);
    idle.SendHeartBeat();
    idle.Send(Bytes{1});
    idle.Dispose();
    EXPECT_EQ(engine.log.Count("no session"), 2);
}

TEST_F(RoomClientTest, ASessionOfTheGamesOwnReportsToTheManager) {
    const StreamServer tcpServer([](Peer& peer) { peer.Write(Bytes{2, 0, 7, 7}); });
    std::vector<int> codes;
    manager.OnConnect = [&](int) { codes.push_back(-1); };
    manager.OnConnect = [&](int code) { codes.push_back(code); };
    manager.OnError = [&](int code) {
        codes.push_back(code);
        manager.OnError = nullptr;  // while it runs
    };

    TService service(2);
    Session session(service.ConnectChannel(tcpServer.Address()));
    session.Start();
    ASSERT_TRUE(Eventually([&] {
        OneThreadSynchronizationContext::Instance().Update();
        return service.GetChannel()->IsDisposed();
    }));
    EXPECT_THAT(codes, ElementsAre(0, ErrorCode::ERR_PeerDisconnect));
    EXPECT_FALSE(manager.OnError);
    EXPECT_THAT(dispatcher->packets, ElementsAre(Bytes{7, 7}));
    EXPECT_EQ(session.RemoteAddress()->ToString(), tcpServer.Address());
    EXPECT_TRUE(engine.log.Contains("OnConnect0"));
}

TEST(NetworkSceneSingletonTest, FindsTheOnlyManagerAndRemarksOnceOnItsPlace) {
    TestEngine engine;
    const std::string name = "KCPNetwork::KCPNetworkManager";
    EXPECT_FALSE(KCPNetworkManager::Instance());

    auto& stray = engine.Add<KCPNetworkManager>("Elsewhere");
    auto& proper = engine.Add<KCPNetworkManager>("GameClient");
    EXPECT_FALSE(KCPNetworkManager::Instance());

    proper.Owner().SetActive(false);
    EXPECT_EQ(KCPNetworkManager::Instance().Get(), &stray);
    proper.Owner().SetActive(true);
    EXPECT_EQ(KCPNetworkManager::Instance().Get(), &stray);

    stray.Destroy();
    engine.Step();
    EXPECT_EQ(KCPNetworkManager::Instance().Get(), &proper);
    EXPECT_THAT(engine.log.Lines(),
                ElementsAre(name + " SceneSingleton 不存在", name + " SceneSingleton 数量大于1",
                            name + " 不在GameClient节点下"));
}

}  // namespace
