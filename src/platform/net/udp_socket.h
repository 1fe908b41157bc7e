// An IPv4 datagram socket on a port that the system picks. One thread to an object.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "platform/core/bytes.h"
#include "platform/net/ip_end_point.h"

namespace Platform {

/// Only `WaitForDatagram` blocks. A failure throws `std::runtime_error`.
class UdpSocket {
public:
    UdpSocket();
    ~UdpSocket();

    /// From now on hears `peer` alone, and fails to receive when its machine refuses a datagram.
    void Connect(const IPEndPoint& peer);

    /// A datagram that the system has no room for is lost, as it might be anywhere on its way.
    void SendTo(ByteView datagram, const IPEndPoint& peer);
    /// The size of the next datagram, which is cut to fit `buffer`; nothing when none is waiting.
    std::optional<std::size_t> ReceiveFrom(std::span<std::uint8_t> buffer, IPEndPoint& sender);
    /// Returns when `ReceiveFrom` has something to report, or the time is up.
    void WaitForDatagram(std::chrono::milliseconds timeout);

private:
    struct State;

    std::unique_ptr<State> m_state;
};

}  // namespace Platform
