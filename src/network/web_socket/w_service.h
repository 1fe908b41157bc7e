// The WebSocket transport. The engine's frames drive its channel, so it needs no updating. Main thread only.
#pragma once

#include "network/web_socket/w_channel.h"

namespace KCPNetwork {

class WService final : public AService {
public:
    std::shared_ptr<AChannel> GetChannel() const override { return channel; }
    /// Throws `NotImplementedError`: a WebSocket needs a URL.
    std::shared_ptr<AChannel> ConnectChannel(const Platform::IPEndPoint& endPoint) override;
    /// Starts connecting to a ws or wss URL. A failure, a bad URL included, is raised in a later frame.
    std::shared_ptr<AChannel> ConnectChannel(const std::string& address) override;

    void Update() override {}
    /// Leaves the channel open.
    void Dispose() override {}

    const std::shared_ptr<Platform::MemoryStreamPool> MemoryStreamManager = MakeStreamPool();

private:
    std::shared_ptr<WChannel> channel;
};

}  // namespace KCPNetwork
