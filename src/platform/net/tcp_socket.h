// An IPv4 stream socket that never blocks. One thread owns it; a thread of the socket's own waits for the
// network and reports the operations that could not complete at once.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/core/bytes.h"
#include "platform/net/ip_end_point.h"

namespace Platform {

enum class SocketOperation { None, Connect, Disconnect, Receive, Send };

struct SocketCompletion {
    SocketOperation operation = SocketOperation::None;
    /// 0, or the failure in the Windows Sockets numbering: 10054 reset, 10060 timed out, 10061 refused...
    int error = 0;
    /// A receive gives 0 when the peer has closed the connection.
    std::size_t bytesTransferred = 0;
};

/// Small writes are not held back. One receive and one connect or send may be under way at a time, and
/// their bytes must stay in place meanwhile. Once warm, no operation allocates.
class TcpSocket {
public:
    /// Runs on the socket's thread, so it must not use or destroy the socket. An exception is logged.
    using Completed = std::function<void(const SocketCompletion&)>;

    explicit TcpSocket(Completed completed);
    /// Closes the connection. Afterwards nothing is reported and no buffer is touched.
    ~TcpSocket();

    void Connect(const IPEndPoint& peer);

    /// These give the outcome if there is one at once, and otherwise report it later. Only so many in a row
    /// complete at once, so a caller that goes from one to the next always gets its thread back.
    std::optional<SocketCompletion> Receive(std::span<std::uint8_t> buffer);
    std::optional<SocketCompletion> Send(ByteView bytes);

private:
    struct State;

    std::unique_ptr<State> m_state;
};

}  // namespace Platform
