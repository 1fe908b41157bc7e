// Sends packets to an echo server, checks every echo and times it.
#pragma once

#include <chrono>
#include <vector>

#include "link.h"

class EchoRun {
public:
    /// Every packet has `size` bytes, at least 2: the low 16 bits of that size, then bytes of its own.
    EchoRun(Link& link, std::size_t count, std::size_t size);

    /// Throws `std::runtime_error` on a wrong or missing echo, and on an error of the channel.
    void Run();

    std::size_t Echoed() const { return m_roundTripsMs.size(); }
    double Seconds() const { return m_seconds; }
    /// From `Send` to the read callback. 0 when nothing was echoed.
    double PercentileMs(int percent) const;

private:
    using Clock = std::chrono::steady_clock;

    struct Unanswered {
        Platform::MemoryStream packet;
        Clock::time_point sentAt;
    };

    void SendNext();
    void OnEcho(Platform::ByteView echo);

    Link& m_link;
    std::size_t m_count;
    std::size_t m_size;
    /// Packet n has the slot n modulo 16.
    std::vector<Unanswered> m_unanswered{16};
    std::size_t m_sent = 0;
    std::vector<double> m_roundTripsMs;
    Clock::time_point m_lastEchoAt;
    double m_seconds = 0;
    std::string m_failure;
};
