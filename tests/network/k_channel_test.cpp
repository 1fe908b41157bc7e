#include "channel_probe.h"
#include "network/kcp/k_service.h"
#include "support/test_engine.h"
#include "test_servers.h"

using namespace KCPNetwork;
using namespace Platform;
using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

const Bytes disconnect{0x04, 0x00, 0x00, 0x00, 0x67, 0x00};

Bytes Piece(const Bytes& packet, std::size_t from, std::size_t to) {
    return Copy(Slice(ByteView(packet), from, to - from));
}

struct KChannelTest : testing::Test {
    [[nodiscard]] bool PumpUntil(const std::function<bool()>& condition) {
        return Eventually([&] {
            service.Update();
            server.Pump();
            return condition();
        });
    }

    /// One datagram that holds the server's next messages.
    Bytes Datagram(const std::vector<Bytes>& messages) {
        Bytes datagram;
        for (const Bytes& message : messages) {
            KcpSegment{
                .conversation = channel->LocalConn(), .window = 128, .sequence = sequence++, .data = message}
                .AppendTo(datagram);
        }
        return datagram;
    }
    void Arrive(const std::vector<Bytes>& messages) { channel->HandleRecv(Datagram(messages)); }

    LogCapture log;
    KcpServer server;
    KService service;
    ChannelProbe probe{service.ConnectChannel(server.Address())};
    std::shared_ptr<KChannel> channel = service.GetKChannel();
    std::uint32_t sequence = 0;
};

TEST_F(KChannelTest, PacketsOfEverySizeTravelBothWaysAsOneMessageEach) {
    const std::vector<Bytes> packets{MakePacket(2), MakePacket(446), MakePacket(447), MakePacket(65535)};
    for (const Bytes& packet : packets) probe.Send(packet);
    ASSERT_TRUE(PumpUntil([&] { return server.messages.size() == packets.size(); }));
    EXPECT_EQ(server.messages, packets);

    for (const Bytes& packet : packets) server.Send(packet);
    ASSERT_TRUE(PumpUntil([&] { return probe.packets.size() == packets.size(); }));
    EXPECT_EQ(probe.packets, packets);

    EXPECT_EQ(std::ranges::max(server.datagrams, {}, &Bytes::size).size(), 470);
    EXPECT_EQ(ReadLittleEndian<std::uint32_t>(server.datagrams[0]), channel->LocalConn());
    EXPECT_EQ(ReadLittleEndian<std::uint16_t>(server.datagrams[0], 6), 512);
    EXPECT_EQ(probe.connects, 0);
    EXPECT_THAT(probe.errors, IsEmpty());
}

TEST_F(KChannelTest, SendTakesTheBytesFromThePositionOn) {
    probe.Send(Bytes{1, 2, 3, 4, 5}, 2);
    ASSERT_TRUE(PumpUntil([&] { return !server.messages.empty(); }));
    EXPECT_THAT(server.messages, ElementsAre(Bytes{3, 4, 5}));
}

TEST_F(KChannelTest, PiecesAreJoinedWithoutWaitingForAnotherDatagram) {
    const Bytes split = MakePacket(1000);
    const Bytes whole = MakePacket(1000, 1);
    const Bytes small = MakePacket(12);

    Arrive({Piece(split, 0, 400), whole, Piece(split, 400, 800)});
    EXPECT_THAT(probe.packets, ElementsAre(whole));

    probe.packets.clear();
    Arrive({Piece(split, 800, 1000), Bytes{7}, small, Piece(split, 0, 999), Piece(split, 999, 1000), small});
    EXPECT_THAT(probe.packets, ElementsAre(split, small, split, small));
    EXPECT_EQ(log.Errors().size(), 1) << "for the message of one byte";
    EXPECT_THAT(probe.errors, IsEmpty());
}

TEST_F(KChannelTest, WhatCannotBeAPacketRaisesAnError) {
    const Bytes packet = MakePacket(100);
    const std::pair<std::vector<Bytes>, int> cases[] = {
        {{Bytes{}}, 10052},
        {{Bytes{2, 0, 9}}, ErrorCode::ERR_SocketError},
        {{Piece(packet, 0, 60), Piece(packet, 0, 41)}, ErrorCode::ERR_SocketError},
        {{MakePacket(65536)}, ErrorCode::ERR_SocketError},
    };
    for (auto [messages, code] : cases) {
        const ChannelProbe fresh(service.ConnectChannel(server.Address()));
        channel = service.GetKChannel();
        sequence = 0;
        messages.push_back(packet);
        Arrive(messages);
        EXPECT_THAT(fresh.errors, ElementsAre(code));
        EXPECT_THAT(fresh.packets, IsEmpty());
    }
}

TEST_F(KChannelTest, APacketThatCannotBeQueuedRaisesAnError) {
    probe.Send(MakePacket(65536));
    EXPECT_THAT(probe.errors, ElementsAre(ErrorCode::ERR_SocketCantSend));

    for (int waiting = 0; waiting <= 512; ++waiting) probe.Send(MakePacket(2));
    EXPECT_EQ(probe.errors.size(), 1);
    probe.Send(MakePacket(2));
    EXPECT_THAT(probe.errors, ElementsAre(ErrorCode::ERR_SocketCantSend, 102011));
}

TEST_F(KChannelTest, AFailedDatagramRaisesOneErrorWhoseCallbackMayDispose) {
    const ChannelProbe unreachable(service.ConnectChannel("[::1]:9"));  // the socket speaks IPv4 only
    unreachable.channel->ErrorCallback.Add([](AChannel& failed, int) { failed.Dispose(); });
    unreachable.Send(MakePacket(5000));
    service.Update();
    EXPECT_THAT(unreachable.errors, ElementsAre(ErrorCode::ERR_SocketCantSend));
    EXPECT_TRUE(unreachable.channel->IsDisposed());
}

TEST_F(KChannelTest, OnlyTheServerIsHeardAndAThrowingCallbackLosesNothingElse) {
    probe.Send(MakePacket(2));
    ASSERT_TRUE(PumpUntil([&] { return !server.messages.empty(); }));
    channel->ReadCallback.Add([](MemoryStream&) { throw std::runtime_error("broken handler"); });

    KcpServer().Impersonate(server, Datagram({MakePacket(66)}));
    sequence = 0;
    server.Impersonate(server, {});
    server.Impersonate(server, Datagram({MakePacket(10)}));
    server.Impersonate(server, Datagram({MakePacket(11)}));
    ASSERT_TRUE(PumpUntil([&] { return probe.packets.size() == 2; }));
    EXPECT_THAT(probe.packets, ElementsAre(MakePacket(10), MakePacket(11)));
    EXPECT_EQ(log.Count("broken handler"), 2);
}

TEST_F(KChannelTest, ACleanDisposeSaysGoodbyeFourTimesEvenBeforeTheFirstUpdate) {
    service.Dispose();
    service.Dispose();
    EXPECT_EQ(KService::Instance(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !server.messages.empty(); }));
    EXPECT_EQ(server.messages, std::vector(4, disconnect));
    EXPECT_THAT(log.Errors(), IsEmpty());
}

TEST_F(KChannelTest, ADisposeAfterAnErrorFlushesButSaysNoGoodbye) {
    probe.Send(MakePacket(8));
    channel->Disconnect(77);
    channel->Dispose();
    ASSERT_TRUE(PumpUntil([&] { return !server.messages.empty(); }));
    EXPECT_THAT(server.messages, ElementsAre(MakePacket(8)));
    EXPECT_EQ(channel->Error, 77);
}

TEST_F(KChannelTest, NoCallbackRunsAfterADisposeFromInsideOne) {
    channel->ReadCallback.Add([&](MemoryStream& stream) {
        channel->Dispose();
        EXPECT_EQ(Copy(stream.Content()), MakePacket(10));
    });
    const ChannelProbe later(channel);
    Arrive({MakePacket(10), MakePacket(11), {}});
    channel->Disconnect(77);
    probe.Send(MakePacket(2));

    EXPECT_THAT(probe.packets, ElementsAre(MakePacket(10)));
    EXPECT_THAT(probe.errors, IsEmpty());
    EXPECT_THAT(later.packets, IsEmpty());
}

TEST_F(KChannelTest, AReplacedChannelTalksOnlyToItsOwnServer) {
    KcpServer successor;
    const ChannelProbe next(service.ConnectChannel(successor.Address()));
    EXPECT_FALSE(channel->IsDisposed());
    channel->Dispose();
    next.Send(MakePacket(8));
    ASSERT_TRUE(PumpUntil([&] {
        successor.Pump();
        return !successor.messages.empty() && !server.messages.empty();
    }));
    EXPECT_EQ(server.messages, std::vector(4, disconnect));
    EXPECT_THAT(successor.messages, ElementsAre(MakePacket(8)));
}

}  // namespace
