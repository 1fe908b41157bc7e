// A WebSocket client connection, plain or over TLS. Main thread only: the engine's frames move it on, and
// every callback runs near the start of a frame, never inside the call that it answers.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/bytes.h"

namespace Platform {

/// One receive and one send may be under way at a time, and their bytes must stay in place meanwhile.
/// Using a connection that is not open fails the operation.
class WebSocket {
public:
    enum class CloseStatus : std::uint16_t { MessageTooBig = 1009 };

    struct Fragment {
        std::size_t count = 0;
        bool endOfMessage = false;
        /// The server has ended the connection with a close message.
        bool isClose = false;
    };

    /// `error` is empty on success. It never quotes the URL, which may hold a token.
    using Done = std::function<void(const std::string& error)>;
    using Received = std::function<void(const std::string& error, const Fragment& fragment)>;

    WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;
    ~WebSocket() { Abort(); }

    /// Once, for a ws or wss URL. TLS is 1.2 or newer and the certificate is validated. Gives up after 30 s.
    void Connect(const std::string& url, Done done);
    /// Sends one whole binary message.
    void Send(ByteView message, Done done);
    /// Receives the next part of a text or binary message.
    void Receive(std::span<std::uint8_t> buffer, Received received);
    /// Sends a close message and waits up to 5 s for the server's.
    void Close(CloseStatus status, const std::string& description, Done done);

    /// Drops the connection, also from inside a callback. No callback runs and no buffer is touched again.
    void Abort();

private:
    class Connection;

    std::shared_ptr<Connection> m_connection;
};

}  // namespace Platform
