// A TCP relay on loopback that holds back what it forwards, in each direction, for a set time, as the way
// to a distant server would. A new connection's first bytes wait one round trip more, as for the handshake
// that loopback does at once. It needs no rights and changes nothing outside itself.
#pragma once

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace Bench {

/// Any thread.
class DelayProxy {
public:
    /// Listens on a free loopback port.
    DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;
    /// Cuts the connections that are still open.
    ~DelayProxy();

    int Port() const { return m_port; }
    /// The loopback port to which connections made from now on are relayed.
    void SetTarget(int port) { m_target = port; }
    /// For connections made from now on.
    void SetOneWayDelay(std::chrono::microseconds delay) { m_delay = delay; }
    /// How many have been accepted.
    int Connections() const { return m_connections; }

private:
    class Link;

    void Accept(const std::stop_token& stop);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_target = 0;
    std::atomic<std::chrono::microseconds> m_delay{};
    std::atomic<int> m_connections = 0;
    std::mutex m_mutex;
    std::list<std::unique_ptr<Link>> m_links;
    std::jthread m_acceptor;
};

}  // namespace Bench
