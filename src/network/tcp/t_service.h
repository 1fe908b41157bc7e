// The TCP transport. Its owner calls `Update` and `OneThreadSynchronizationContext::Update` every frame.
// Main thread only.
#pragma once

#include "network/tcp/t_channel.h"

namespace KCPNetwork {

class TService final : public AService {
public:
    /// The width of the length prefix, 2 or 4. Any other fails once a packet is sent or received.
    explicit TService(int packetSizeLength) : PacketSizeLength(packetSizeLength) {}

    std::shared_ptr<AChannel> GetChannel() const override { return channel; }
    std::shared_ptr<AChannel> ConnectChannel(const Platform::IPEndPoint& endPoint) override;
    /// "host:port", with a numeric host.
    std::shared_ptr<AChannel> ConnectChannel(const std::string& address) override;

    /// Starts sending what the channel has queued.
    void Update() override;
    /// Disposes the channel.
    void Dispose() override;

    const std::shared_ptr<Platform::MemoryStreamPool> MemoryStreamManager = MakeStreamPool();
    const int PacketSizeLength;

private:
    std::shared_ptr<TChannel> channel;
};

}  // namespace KCPNetwork
