// Answers UDP datagrams on loopback, on a thread of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "platform/core/bytes.h"

class UdpResponder {
public:
    /// An empty answer is not sent.
    using Handler = std::function<Platform::Bytes(Platform::ByteView request)>;

    /// Port 0 takes a free one. Throws when the port cannot be had.
    UdpResponder(std::uint16_t port, Handler handler);
    ~UdpResponder();

    std::uint16_t Port() const { return m_port; }

private:
    int m_socket;
    std::uint16_t m_port = 0;
    std::jthread m_thread;
};
