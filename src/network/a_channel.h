// One connection to one server, whatever the transport. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "network/a_service.h"
#include "network/error_code.h"
#include "platform/core/event.h"
#include "platform/net/memory_stream.h"

namespace KCPNetwork {

enum class ChannelType { Connect = 0, Accept = 1 };

/// Always held by a `shared_ptr`. A callback may send, dispose the channel or let go of it.
class AChannel : public std::enable_shared_from_this<AChannel> {
public:
    /// What a 16-bit length can count, and the size that a channel's streams start with.
    static constexpr std::size_t maxPacketSize = 65535;

    virtual ~AChannel() = default;

    KCPNetwork::ChannelType ChannelType() const { return m_channelType; }
    /// Absent when the channel has outlived it.
    Platform::Handle<AService> Service() const { return m_service; }
    /// Only TCP records it.
    const std::optional<Platform::IPEndPoint>& RemoteAddress() const { return m_remoteAddress; }
    bool IsDisposed() const { return m_disposed; }

    /// For building a packet in. KCP and TCP also deliver theirs in it.
    virtual Platform::MemoryStream& Stream() = 0;
    virtual void Start() = 0;
    /// Copies one packet out of `stream`, whose position stays where it is.
    virtual void Send(const Platform::MemoryStream& stream) = 0;
    /// No callback runs afterwards, and calling it again does nothing. This body, which the three transports
    /// replace, disposes the service as well.
    virtual void Dispose();

    void OnConnect(int code);

    /// The last code raised.
    int Error = ErrorCode::ERR_Success;

    Platform::Event<AChannel&, int> ConnectCallback;
    Platform::Event<AChannel&, int> ErrorCallback;
    /// The stream holds one packet, at position 0, until the callback returns or sends on this channel.
    Platform::Event<Platform::MemoryStream&> ReadCallback;

protected:
    AChannel(AService& service, KCPNetwork::ChannelType channelType)
        : m_channelType(channelType), m_service(&service) {}

    void OnRead(Platform::MemoryStream& stream);
    void OnError(int code);

    void SetRemoteAddress(const Platform::IPEndPoint& address) { m_remoteAddress = address; }
    void MarkDisposed();
    /// False, and an error in the log, once the channel is disposed.
    bool CheckCanSend() const;
    /// Hold this across a callback when the channel is used afterwards.
    std::shared_ptr<AChannel> KeepAlive() { return weak_from_this().lock(); }

private:
    KCPNetwork::ChannelType m_channelType;
    Platform::Handle<AService> m_service;
    std::optional<Platform::IPEndPoint> m_remoteAddress;
    bool m_disposed = false;
};

}  // namespace KCPNetwork
