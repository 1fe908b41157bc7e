// The KCP transport's UDP socket and clock. Everything, callbacks included, happens inside `Update`.
// Main thread only.
#pragma once

#include <array>
#include <map>

#include "network/kcp/k_channel.h"

namespace KCPNetwork {

/// One at a time: only the channels of the newest service can send.
class KService final : public AService {
public:
    KService();
    ~KService() override;

    /// Null once that service is disposed or destroyed.
    static KService* Instance();

    /// In milliseconds since 1970.
    std::int64_t StartTime() const { return m_startTime; }
    /// Milliseconds since `StartTime`, as of the latest `Update`. It wraps.
    std::uint32_t TimeNow() const { return m_timeNow; }

    std::shared_ptr<AChannel> GetChannel() const override { return channel; }
    std::shared_ptr<KChannel> GetKChannel() const { return channel; }

    /// Throws `std::logic_error` after `Dispose`.
    std::shared_ptr<AChannel> ConnectChannel(const Platform::IPEndPoint& endPoint) override;
    /// "host:port", with a numeric host.
    std::shared_ptr<AChannel> ConnectChannel(const std::string& address) override;

    void Update() override;
    /// Hands the channel the datagrams that are waiting from its server, and drops all others.
    void Recv();
    /// Sends a datagram through the current service's channel whose `LocalConn` is `user`.
    static void Output(Platform::ByteView bytes, std::uint32_t user);

    /// Disposes the channel and closes the socket.
    void Dispose() override;

    const std::shared_ptr<Platform::MemoryStreamPool> MemoryStreamManager = MakeStreamPool();

private:
    bool HasLiveChannel() const { return socket && channel && !channel->IsDisposed(); }
    /// False when none was waiting.
    bool ReceiveDatagram();

    std::int64_t m_startTime;
    std::uint32_t m_timeNow = 0;
    std::shared_ptr<Platform::UdpSocket> socket = std::make_shared<Platform::UdpSocket>();
    std::shared_ptr<KChannel> channel;
    // A replaced channel is no longer updated, but may still have to say goodbye to its own server.
    std::map<std::uint32_t, std::weak_ptr<KChannel>> m_channelsById;
    std::array<std::uint8_t, 8192> cache{};
    Platform::IPEndPoint ipEndPoint;
};

}  // namespace KCPNetwork
