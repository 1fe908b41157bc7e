// Binds a channel to the scene's `KCPNetworkManager`: its packets go to the manager's dispatcher, its events
// to the manager's callbacks, and its first error disposes it. Main thread only.
#pragma once

#include <array>

#include "network/a_channel.h"

namespace KCPNetwork {

class KCPNetworkManager;

/// One that a callback may let go of, as reconnecting does, must be held by a `shared_ptr`.
class Session final : public std::enable_shared_from_this<Session> {
public:
    explicit Session(std::shared_ptr<AChannel> sessionChannel);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Start() { channel->Start(); }

    static Platform::Handle<KCPNetworkManager> Network();
    int Error() const { return channel->Error; }
    void SetError(int code) { channel->Error = code; }
    const std::optional<Platform::IPEndPoint>& RemoteAddress() const { return channel->RemoteAddress(); }
    KCPNetwork::ChannelType ChannelType() const { return channel->ChannelType(); }
    Platform::MemoryStream& Stream() { return channel->Stream(); }

    void Send(const Platform::MemoryStream& stream) { channel->Send(stream); }
    /// These two send the bytes raw, without a header, and overwrite the channel's stream.
    void Send(std::uint16_t opcode);
    void Send(Platform::ByteView bytes);

    /// Hands one packet to the manager's dispatcher.
    void Run(Platform::MemoryStream& stream);
    void Dispose();

private:
    void OnConnect(int code);
    void OnError(int code);
    void OnRead(Platform::MemoryStream& stream) { Run(stream); }

    const std::shared_ptr<AChannel> channel;
    std::array<Platform::Subscription, 3> m_subscriptions;
};

}  // namespace KCPNetwork
