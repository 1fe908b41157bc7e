// Packets over KCP. There is no handshake and no connect event: the channel can send at once, and never
// notices a silent server. A packet from the server starts with its own 16-bit length, by which the channel
// joins one that arrives as several messages. Main thread only.
#pragma once

#include "network/a_channel.h"
#include "platform/net/kcp.h"
#include "platform/net/udp_socket.h"

namespace KCPNetwork {

class KService;

class KChannel final : public AChannel {
public:
    /// Made by `KService::ConnectChannel`. The socket stays the service's.
    KChannel(std::uint32_t localConn, std::weak_ptr<Platform::UdpSocket> serviceSocket,
             const Platform::IPEndPoint& server, KService& service);

    /// Both are the conversation id.
    std::uint32_t LocalConn() const { return m_localConn; }
    std::uint32_t RemoteConn() const { return m_remoteConn; }
    const Platform::IPEndPoint& RemoteEndPoint() const { return remoteEndPoint; }

    /// Starts the protocol afresh with this conversation id.
    void HandleConnnect(std::uint32_t remoteConn);
    void SetOutput();

    Platform::MemoryStream& Stream() override { return memoryStream; }
    void Start() override {}
    /// Queues the bytes from the stream's position to its end. While `IsBackedUp`, raises
    /// `ERR_KcpWaitSendSizeTooLarge` instead; for more than `maxPacketSize` bytes, `ERR_SocketCantSend`.
    void Send(const Platform::MemoryStream& stream) override;
    /// More than 512 segments, of up to 446 bytes, are waiting to be sent or acknowledged.
    bool IsBackedUp() const;

    /// Sends what is due.
    void Update();
    /// Takes one datagram, and delivers every packet that is complete.
    void HandleRecv(Platform::ByteView datagram);
    /// Sends one datagram.
    void Output(Platform::ByteView bytes);

    /// Raises `code`.
    void Disconnect(int code) { OnError(code); }
    /// Unless an error was raised, first sends the disconnect message, four times.
    void Dispose() override;

private:
    static void KcpOutput(Platform::ByteView bytes, std::uint32_t user);

    std::uint32_t Now() const;
    /// Each gives the code to raise, if any.
    int TakeMessage(std::size_t size);
    template <typename Step>
    int RunProtocol(Step step);
    void SayGoodbye();

    std::weak_ptr<Platform::UdpSocket> socket;
    std::optional<Platform::Kcp> kcp;
    Platform::IPEndPoint remoteEndPoint;
    std::uint32_t m_localConn;
    std::uint32_t m_remoteConn = 0;
    Platform::MemoryStream memoryStream;
    /// The pieces so far of a packet that comes in several messages, end to end.
    Platform::Bytes leavBytes;

    bool m_insideProtocol = false;
    bool m_outputFailed = false;
    bool m_disposing = false;
};

}  // namespace KCPNetwork
