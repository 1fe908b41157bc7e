/*
 * Drives WebSocket channels against scripted servers on loopback ports and checks which packets
 * and errors come out. A script runs on its server's thread, while the test steps the engine until
 * the probe around the channel has gathered what is awaited. Variables that a script writes are
 * read only after the server has been joined. Servers are declared before their clients, so that
 * the client is destroyed first and a script blocked in a read can end.
 */
#include "channel_probe.h"
#include "network/web_socket/w_service.h"
#include "platform/core/file.h"
#include "support/test_engine.h"
#include "test_servers.h"

using namespace KCPNetwork;
using namespace Platform;
using namespace Testing;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

namespace {

using Frame = Peer::Frame;

/// Sends the frames, then answers nothing until the client has gone.
std::function<void(Peer&)> Sending(std::vector<Frame> frames) {
    return [frames = std::move(frames)](Peer& peer) {
        peer.AcceptWebSocket();
        for (const Frame& frame : frames) peer.WriteFrame(frame);
        // Returning here would close the connection, and a test could no longer tell that loss
        // from the effect of the frames. The loop ends by the `Ended` that `ReadFrame` throws.
        for (;;) peer.ReadFrame();
    };
}

struct Client : ChannelProbe {
    // The service is a temporary, so each channel made here outlives the service that connected
    // it.
    explicit Client(const std::string& url) : ChannelProbe(WService().ConnectChannel(url)) {}
    explicit Client(const LoopbackSocket& server) : Client("ws://" + server.Address()) {}
};

struct WChannelTest : testing::Test {
    /// The first error raised; 0 when none comes.
    int AwaitError(const Client& client) {
        return engine.StepUntil([&] { return !client.errors.empty(); }) ? client.errors.front() : 0;
    }
    [[nodiscard]] bool AwaitPackets(const ChannelProbe& client, std::size_t count) {
        return engine.StepUntil([&] { return client.packets.size() >= count; });
    }

    // As a member of the fixture it outlives the servers and clients that a test body declares.
    TestEngine engine;
};

TEST_F(WChannelTest, EachPacketIsOneBinaryMessageWhetherSentBeforeOrAfterConnecting) {
    // 65,535 bytes is the largest size that passes, as 65,536 is refused in a later test; the
    // empty packet must still travel as a message of its own.
    const std::vector<Bytes> packets{MakePacket(2), MakePacket(65535), {}, MakePacket(300)};
    std::string request;
    std::vector<Frame> frames;
    StreamServer server([&](Peer& peer) {
        request = peer.AcceptWebSocket();
        for (;;) peer.WriteFrame(frames.emplace_back(peer.ReadFrame()));
    });
    const Client client("ws://" + server.Address() + "/room/7?key=a%20b");
    client.Send(packets[0]);
    client.Send(packets[1]);
    // One echo proves that the connection is open, so the first two packets were sent without
    // waiting for it and the next two are sent after it.
    ASSERT_TRUE(AwaitPackets(client, 1));
    // Starting a connecting channel, even twice, must raise no connect notification: `connects` is
    // still 0 at the end.
    client.channel->Start();
    client.channel->Start();
    client.Send(packets[2]);
    client.Send(packets[3], 5);
    ASSERT_TRUE(AwaitPackets(client, 4));
    client.channel->Dispose();
    server.Join();

    EXPECT_EQ(client.packets, packets);
    // The script stores every frame it reads, so a close message sent by `Dispose` would be a
    // fifth one here.
    ASSERT_EQ(frames.size(), packets.size()) << "and no close message";
    for (const Frame& frame : frames) EXPECT_TRUE(frame.opcode == Frame::Binary && frame.final);
    EXPECT_THAT(request, StartsWith("GET /room/7?key=a%20b HTTP/1.1\r\n"));
    EXPECT_THAT(request, HasSubstr("Host: " + server.Address() + "\r\n"));
    EXPECT_EQ(client.connects, 0);
}

TEST_F(WChannelTest, FragmentsAreJoinedAndACloseMessageEndsTheReceiving) {
    const Bytes large = MakePacket(65535);
    // The fragments hold 30,000, 35,535 and 0 bytes, which join to the 65,535 of `large`. The ping
    // between them must neither break the join nor appear as a packet, and the binary message
    // behind the close must never be delivered.
    const StreamServer server(Sending({{Frame::Binary, false, {large.begin(), large.begin() + 30000}},
                                       {Frame::Ping, true, {1}},
                                       {Frame::Continuation, false, {large.begin() + 30000, large.end()}},
                                       {Frame::Continuation, true, {}},
                                       {Frame::Text, true, {'h', 'i'}},
                                       {Frame::Close, true, {0x03, 0xE8}},
                                       {Frame::Binary, true, {1, 2}}}));
    const Client client(server);
    EXPECT_EQ(AwaitError(client), ErrorCode::ERR_WebsocketPeerReset);
    // Gives a packet or a second error that should not come the time to show itself.
    engine.Advance(0.1);
    EXPECT_THAT(client.packets, ElementsAre(large, Bytes{'h', 'i'}));
    EXPECT_EQ(client.errors.size(), 1);
}

TEST_F(WChannelTest, AllThatHasArrivedIsDeliveredInOneFrame) {
    const StreamServer server([](Peer& peer) {
        peer.AcceptWebSocket();
        Bytes burst;
        // Each round appends a whole message: 0x82 for a final binary frame, a length of 1, and
        // the byte `i`. The 100 messages make 300 bytes, sent by one `Write`.
        for (std::uint8_t i = 0; i < 100; ++i) burst.insert(burst.end(), {0x82, 1, i});
        peer.Write(burst);
        peer.ReadFrame();
    });
    const Client client(server);
    ASSERT_TRUE(AwaitPackets(client, 1));
    // The wait was for one packet only, so finding 100 means that the same step delivered them
    // all.
    EXPECT_EQ(client.packets.size(), 100);
}

TEST_F(WChannelTest, ATooBigMessageIsRefusedWithACloseMessage) {
    // Halves of 32,768 or 35,000 bytes are small enough alone, so only their sum is refused. Of
    // 300,000 bytes the first half is already too big, and the count in the answer stops at
    // 131,072, which is 2 * 65,536.
    const std::pair<std::size_t, std::string> cases[] = {
        {65536, "65536"}, {70000, "70000"}, {300000, "131072"}};
    for (const auto& [size, counted] : cases) {
        Frame answer;
        StreamServer server([&, half = Bytes(size / 2)](Peer& peer) {
            peer.AcceptWebSocket();
            peer.WriteFrame({Frame::Binary, false, half});
            peer.WriteFrame({Frame::Continuation, true, half});
            answer = peer.ReadFrame();
            // Returning the close message completes the closing handshake from the server's side.
            peer.WriteFrame(answer);
        });
        const Client client(server);
        EXPECT_EQ(AwaitError(client), ErrorCode::ERR_WebsocketMessageTooBig);
        server.Join();
        EXPECT_EQ(answer.opcode, Frame::Close);
        // The payload starts with the status in two bytes, 0x03F1 = 1009, the WebSocket code for a
        // message that is too big; the reason follows as text.
        EXPECT_EQ(AsText(answer.payload), "\x03\xF1message too big: " + counted);
        EXPECT_THAT(client.packets, IsEmpty());
    }
}

TEST_F(WChannelTest, AFailureToConnectIsRaisedLaterAndLogsNoToken) {
    // Bound but never listening, so its port is taken and yet refuses connections.
    const LoopbackSocket closed(SOCK_STREAM);
    const StreamServer refusing([](Peer& peer) {
        peer.Write(AsBytes("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"));
        for (;;) peer.Read(1);
    });
    for (const std::string& url : {"ws://" + closed.Address(), "ws://" + refusing.Address(),
                                   "http://" + closed.Address(), std::string("ws://a b"), std::string()}) {
        // Constructing the client must not throw, even for a malformed address: the failure is
        // awaited as an error of the channel.
        EXPECT_EQ(AwaitError(Client(url + "/?token=secret")), ErrorCode::ERR_WebsocketConnectError) << url;
    }
    // One logged error for each of the five URLs, and none may repeat the query that was appended
    // to it.
    EXPECT_EQ(engine.log.Errors().size(), 5);
    EXPECT_FALSE(engine.log.Contains("secret"));
    EXPECT_THROW(WService().ConnectChannel(IPEndPoint()), NotImplementedError);
}

TEST_F(WChannelTest, TlsNeedsATrustedCertificateForThatVeryHost) {
    // Addresses only, so that no name service is asked: the server is at 127.0.0.1 whichever it presents.
    const SelfSignedCertificate certificate;
    const SelfSignedCertificate another("127.0.0.2");
    const auto connect = [&](const SelfSignedCertificate& presented) {
        const StreamServer server(&Peer::EchoFrames, &presented);
        const Client client("wss://" + server.Address());
        // A TLS record carries at most 16,384 bytes, so this packet crosses in at least three
        // records each way.
        client.Send(MakePacket(40000));
        EXPECT_TRUE(engine.StepUntil([&] { return !client.errors.empty() || !client.packets.empty(); }));
        return client.packets == std::vector(1, MakePacket(40000)) ? "echoed"
                                                                   : std::to_string(client.channel->Error);
    };
    EXPECT_EQ(connect(certificate), "103004");
    const TempDir trusted;
    WriteFile(trusted / "both.pem",
              ReadFileText(certificate.certificateFile) + ReadFileText(another.certificateFile));
    // From here on both certificates are trusted, which leaves the host as the only reason to
    // refuse `another`.
    setenv("SSL_CERT_FILE", (trusted / "both.pem").c_str(), 1);
    EXPECT_EQ(connect(certificate), "echoed");
    EXPECT_EQ(connect(another), "103004");
    // The untrusted certificate and the one for the wrong host; the connection between them
    // succeeded.
    EXPECT_EQ(engine.log.Count("certificate verify failed"), 2);
}

TEST_F(WChannelTest, ALostConnectionFailsTheReceivingAndThenTheSending) {
    const StreamServer server([](Peer& peer) {
        peer.AcceptWebSocket();
        // The script returns after this frame, so the connection closes without a close message.
        peer.ReadFrame();
    });
    const Client client(server);
    client.Send(MakePacket(2));
    EXPECT_EQ(AwaitError(client), ErrorCode::ERR_WebsocketRecvError);
    client.Send(MakePacket(2));
    client.Send(MakePacket(2));
    engine.Advance(0.1);
    // Two sends failed but only the first raised an error. The number is the value of the receive
    // error that was awaited above.
    EXPECT_THAT(client.errors, ElementsAre(103006, ErrorCode::ERR_WebsocketSendError));
}

TEST_F(WChannelTest, AThrowingReadCallbackEndsTheReceiving) {
    const StreamServer server(Sending({{.payload = {1}}, {.payload = {2}}}));
    const Client client(server);
    client.channel->ReadCallback.Add([](MemoryStream&) { throw std::runtime_error("broken handler"); });
    EXPECT_EQ(AwaitError(client), ErrorCode::ERR_WebsocketRecvError);
    engine.Advance(0.1);
    // The probe had recorded the first packet before the added callback threw; the second is never
    // delivered.
    EXPECT_THAT(client.packets, ElementsAre(Bytes{1}));
    EXPECT_TRUE(engine.log.Contains("broken handler"));
}

TEST_F(WChannelTest, TheChannelMayEndWhileConnectingOrInsideItsCallback) {
    // If receiving went on after the disposal, the second packet or the error of the close message
    // would give it away.
    const StreamServer server(Sending({{.payload = {1}}, {.payload = {2}}, {.opcode = Frame::Close}}));
    const Client abandoned("ws://127.0.0.1:9");
    abandoned.channel->Dispose();

    Client client(server);
    client.channel->ReadCallback.Add([&](MemoryStream&) {
        // The callback sends, disposes twice and drops the probe's pointer while the channel is
        // still calling it, so the channel has to stay alive until the call returns.
        client.Send(MakePacket(60000));
        client.channel->Dispose();
        client.channel->Dispose();
        client.channel = nullptr;
    });
    ASSERT_TRUE(AwaitPackets(client, 1));
    engine.Advance(0.1);
    EXPECT_EQ(client.packets.size(), 1);
    EXPECT_THAT(client.errors, IsEmpty());
    EXPECT_THAT(abandoned.errors, IsEmpty());
}

TEST_F(WChannelTest, AnAcceptedChannelWorksOnAConnectionThatIsAlreadyOpen) {
    const StreamServer server(&Peer::EchoFrames);
    // The socket is connected by hand first, so the channel built on this context finds it open
    // and has nothing to connect.
    const WebSocketContext context{std::make_shared<WebSocket>()};
    std::optional<std::string> outcome;
    context.webSocket->Connect("ws://" + server.Address(),
                               [&](const std::string& error) { outcome = error; });
    ASSERT_TRUE(engine.StepUntil([&] { return outcome == ""; }));

    WService service;
    const ChannelProbe accepted(std::make_shared<WChannel>(context, service));
    EXPECT_EQ(accepted.channel->ChannelType(), ChannelType::Accept);
    accepted.channel->Start();
    accepted.Send(MakePacket(9));
    ASSERT_TRUE(AwaitPackets(accepted, 1));
    EXPECT_THAT(accepted.packets, ElementsAre(MakePacket(9)));
}

}  // namespace
