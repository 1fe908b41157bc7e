// Packets over TCP, each behind its length. Main thread only: the socket's thread does nothing but post its
// completions to `OneThreadSynchronizationContext`.
#pragma once

#include "network/a_channel.h"
#include "network/tcp/packet_parser.h"
#include "platform/net/tcp_socket.h"

namespace KCPNetwork {

class TService;

class TChannel final : public AChannel {
public:
    /// Made by `TService::ConnectChannel`.
    TChannel(const Platform::IPEndPoint& endPoint, TService& service);

    Platform::MemoryStream& Stream() override { return memoryStream; }
    /// Connects, and from then on receives.
    void Start() override;
    /// Queues the bytes from the stream's position to its end for the service's next `Update` once
    /// connected. Throws `std::invalid_argument` when the prefix cannot count them.
    void Send(const Platform::MemoryStream& stream) override;
    /// Closes the connection. What is still queued is lost.
    void Dispose() override;

    bool IsSending() const { return isSending; }

    // The steps that the channel and its service take by themselves. `RecvAsync` and `SendAsync` throw
    // `std::out_of_range` when the array does not reach that far.
    void ConnectAsync(const Platform::IPEndPoint& endPoint);
    void StartSend();
    void SendAsync(Platform::ByteView array, int offset, int count);
    void RecvAsync(std::span<std::uint8_t> array, int offset, int count);

private:
    /// Carries one completion at a time to the main thread, and may outlive the channel on the way.
    struct OperationRecord {
        std::weak_ptr<AChannel> channel;
        void (TChannel::*handler)(Platform::SocketCompletion) = nullptr;
        Platform::SocketCompletion completion;
    };

    void OnComplete(const Platform::SocketCompletion& completion);
    void OnConnectComplete(Platform::SocketCompletion completion);
    void OnDisconnectComplete(Platform::SocketCompletion completion);
    void OnRecvComplete(Platform::SocketCompletion completion);
    void OnSendComplete(Platform::SocketCompletion completion);

    void StartRecv();
    /// False, with the error raised, unless bytes were moved.
    bool CheckTransfer(const Platform::SocketCompletion& completion);
    /// False when the channel must stop receiving.
    bool DeliverPackets();

    const std::shared_ptr<OperationRecord> innArgs = std::make_shared<OperationRecord>();
    const std::shared_ptr<OperationRecord> outArgs = std::make_shared<OperationRecord>();
    CircularBuffer recvBuffer;
    CircularBuffer sendBuffer;
    Platform::MemoryStream memoryStream;
    bool isSending = false;
    bool isRecving = false;
    bool isConnected = false;
    bool m_isConnecting = false;
    const int m_packetSizeLength;
    PacketParser parser;
    // Last, so that its thread ends before anything that it uses.
    std::optional<Platform::TcpSocket> socket;
};

}  // namespace KCPNetwork
