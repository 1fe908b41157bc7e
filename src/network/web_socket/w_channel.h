// Packets over a WebSocket, one binary message each. There is no connect event. Main thread only.
#pragma once

#include <deque>

#include "network/a_channel.h"
#include "platform/net/web_socket.h"

namespace KCPNetwork {

class WService;

/// A connection that is already open.
struct WebSocketContext {
    std::shared_ptr<Platform::WebSocket> webSocket;
};

class WChannel final : public AChannel {
public:
    /// Made by `WService::ConnectChannel`, for a connection that `ConnectAsync` will open.
    WChannel(std::shared_ptr<Platform::WebSocket> connection, WService& service);
    /// The accepting side.
    WChannel(const KCPNetwork::WebSocketContext& context, WService& service);
    ~WChannel() override { webSocket->Abort(); }

    /// Only on the accepting side.
    const std::optional<KCPNetwork::WebSocketContext>& WebSocketContext() const { return m_context; }

    /// Starts the channel once the connection is open.
    void ConnectAsync(const std::string& url);

    Platform::MemoryStream& Stream() override { return memoryStream; }
    void Start() override;
    /// Sends the whole stream, whatever its position, as soon as the connection is open.
    void Send(const Platform::MemoryStream& stream) override;
    /// Drops the connection without a close message. What is still queued is lost.
    void Dispose() override;

    /// Each starts its loop, unless that has been started or the connection is not open.
    void StartSend();
    void StartRecv();

private:
    WChannel(std::shared_ptr<Platform::WebSocket> connection, WService& service,
             KCPNetwork::ChannelType type);

    void SendNext();
    void Receive(std::size_t received);
    void OnFragment(std::size_t received, const Platform::WebSocket::Fragment& fragment);
    void RefuseMessage(std::size_t size);
    void Fail(std::string_view step, const std::string& error, int code);

    std::optional<KCPNetwork::WebSocketContext> m_context;
    // Aborted when the channel ends, so its callbacks may hold a plain `this`.
    const std::shared_ptr<Platform::WebSocket> webSocket;
    // The oldest stays here while it is being sent.
    std::deque<Platform::Bytes> queue;
    bool isSending = false;
    bool isConnected;
    bool m_isReceiving = false;
    Platform::MemoryStream memoryStream;
    Platform::MemoryStream recvStream;
};

}  // namespace KCPNetwork
