// The name look-up and the UDP and TCP sockets, in one file so that Asio is compiled once for them all.
#include <boost/asio/bind_allocator.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/udp.hpp>

#include <memory_resource>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/core/log.h"
#include "platform/net/asio_support.h"
#include "platform/net/socket_error.h"
#include "platform/net/tcp_socket.h"
#include "platform/net/udp_socket.h"

namespace Platform {

using asio::ip::tcp;
using asio::ip::udp;

namespace {

// Room for a peer's whole send window between two frames. The system may grant less.
constexpr int udpReceiveBufferSize = 1 << 20;
// After this many completions in a row without waiting, the next operation goes through the
// socket's thread, so a caller that starts each operation from the end of the last cannot nest
// without bound.
constexpr int maxImmediateCompletions = 64;

void Check(const AsioError& error, std::string_view subject) {
    if (error) throw std::runtime_error(fmt::format("{}: {}", subject, error.message()));
}

SocketCompletion ToCompletion(SocketOperation operation, const AsioError& error, std::size_t count) {
    // The end of the stream is no failure: it is reported as error 0 with a count of 0.
    return {operation, error == asio::error::eof ? 0 : ToSocketErrorNumber(error.value()), count};
}

/// What the successive operations in one direction of a TCP socket share.
struct Direction {
    bool MayCompleteAtOnce() const { return immediateCompletions < maxImmediateCompletions; }

    SocketOperation operation;
    int immediateCompletions = 0;
    // Asio frees an operation before it reports it, so the two threads never meet here.
    std::pmr::unsynchronized_pool_resource memory;
};

}  // namespace

std::vector<IPEndPoint> LookUpHost(const std::string& host, std::uint16_t port) {
    asio::io_context context;
    AsioError error;
    // Blocks the calling thread until the resolver answers. The port is passed as digits, and
    // `numeric_service` keeps it from being looked up as a service name.
    const auto entries =
        tcp::resolver(context).resolve(host, std::to_string(port), tcp::resolver::numeric_service, error);
    Check(error, host);
    std::vector<IPEndPoint> found;
    for (const auto& entry : entries) found.push_back(FromAsio(entry.endpoint()));
    return found;
}

struct UdpSocket::State {
    asio::io_context context;
    // Declared after the context, which it needs for its whole life. Port 0 lets the system choose
    // a free one.
    udp::socket socket{context, udp::endpoint(udp::v4(), 0)};
};

UdpSocket::UdpSocket() : m_state(std::make_unique<State>()) {
    HideFromChildProcesses(m_state->socket);
    m_state->socket.non_blocking(true);
    m_state->socket.set_option(udp::socket::receive_buffer_size(udpReceiveBufferSize));
}

UdpSocket::~UdpSocket() = default;

void UdpSocket::Connect(const IPEndPoint& peer) {
    AsioError error;
    m_state->socket.connect(ToAsio<udp>(peer), error);
    Check(error, peer.ToString());
}

void UdpSocket::SendTo(ByteView datagram, const IPEndPoint& peer) {
    AsioError error;
    m_state->socket.send_to(asio::buffer(datagram.data(), datagram.size()), ToAsio<udp>(peer), 0, error);
    // When the system has no room, the datagram is dropped and counts as lost on the way, which
    // UDP allows in any case.
    if (!error || error == asio::error::would_block || error == asio::error::no_buffer_space) return;
    Check(error, "sending to " + peer.ToString());
}

std::optional<std::size_t> UdpSocket::ReceiveFrom(std::span<std::uint8_t> buffer, IPEndPoint& sender) {
    AsioError error;
    udp::endpoint from;
    const std::size_t size =
        m_state->socket.receive_from(asio::buffer(buffer.data(), buffer.size()), from, 0, error);
    if (error == asio::error::would_block) return std::nullopt;
    Check(error, "receiving a datagram");
    sender = FromAsio(from);
    return size;
}

void UdpSocket::WaitForDatagram(std::chrono::milliseconds timeout) {
    // Waits for readiness only and takes no data, so the datagram is left for `ReceiveFrom`.
    m_state->socket.async_wait(udp::socket::wait_read, [](const AsioError&) {});
    // A context that ran out of work in an earlier call stays stopped, and `run_for` would return
    // at once without this.
    m_state->context.restart();
    m_state->context.run_for(timeout);
    // After a time-out the wait is still pending. Its cancelled handler runs during the next call
    // and does nothing.
    m_state->socket.cancel();
}

struct TcpSocket::State {
    /// The handler that reports `operation` from the socket's thread.
    auto Report(Direction& direction, SocketOperation operation) {
        // Going through the thread ends the run of immediate completions.
        direction.immediateCompletions = 0;
        // The handler takes its memory from the direction's pool. `count` has a default because a
        // connect reports an error alone.
        return asio::bind_allocator(std::pmr::polymorphic_allocator<>(&direction.memory),
                                    [this, operation](const AsioError& error, std::size_t count = 0) {
                                        Log::Guard("a socket completion",
                                                   [&] { completed(ToCompletion(operation, error, count)); });
                                    });
    }

    template <typename TryNow, typename StartWaiting>
    std::optional<SocketCompletion> Transfer(Direction& direction, TryNow tryNow, StartWaiting startWaiting) {
        // The operation is first tried directly. Its result, failures included, is returned and
        // not passed to `completed`. Only when the socket would block, or the limit is reached, is
        // it left to the thread, and then the caller's buffer must last until the report.
        if (direction.MayCompleteAtOnce()) {
            AsioError error;
            const std::size_t count = tryNow(error);
            if (error != asio::error::would_block) {
                ++direction.immediateCompletions;
                return ToCompletion(direction.operation, error, count);
            }
        }
        startWaiting(Report(direction, direction.operation));
        return std::nullopt;
    }

    Completed completed;
    Direction in{SocketOperation::Receive};
    Direction out{SocketOperation::Send};
    // Destroyed before the two directions above, since handlers still pending give their memory
    // back to those pools.
    asio::io_context context;
    AsioTcpSocket socket{context, tcp::v4()};
    std::thread thread;
};

TcpSocket::TcpSocket(Completed completed) : m_state(std::make_unique<State>()) {
    // Set before the thread starts, as handlers on that thread read it.
    m_state->completed = std::move(completed);
    HideFromChildProcesses(m_state->socket);
    m_state->socket.non_blocking(true);
    m_state->socket.set_option(tcp::no_delay(true));
    m_state->thread = std::thread([&context = m_state->context] {
        // Without the guard `run` would return as soon as no operation is pending, and later ones
        // would never be reported.
        const auto untilStopped = asio::make_work_guard(context);
        context.run();
    });
}

TcpSocket::~TcpSocket() {
    // `stop` abandons what is pending, and after the join no handler can touch the state. A thread
    // cannot join itself, so `completed` must not destroy the socket.
    m_state->context.stop();
    m_state->thread.join();
}

void TcpSocket::Connect(const IPEndPoint& peer) {
    // Shares the memory of the sending direction, so no send may start before the connect has
    // reported.
    m_state->socket.async_connect(ToAsio<tcp>(peer), m_state->Report(m_state->out, SocketOperation::Connect));
}

std::optional<SocketCompletion> TcpSocket::Receive(std::span<std::uint8_t> buffer) {
    const auto target = asio::buffer(buffer.data(), buffer.size());
    return m_state->Transfer(
        m_state->in, [&](AsioError& error) { return m_state->socket.read_some(target, error); },
        [&](auto report) { m_state->socket.async_read_some(target, std::move(report)); });
}

std::optional<SocketCompletion> TcpSocket::Send(ByteView bytes) {
    const auto source = asio::buffer(bytes.data(), bytes.size());
    return m_state->Transfer(
        m_state->out, [&](AsioError& error) { return m_state->socket.write_some(source, error); },
        [&](auto report) { m_state->socket.async_write_some(source, std::move(report)); });
}

}  // namespace Platform
