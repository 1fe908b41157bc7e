/*
 * Accepts connections on one thread, opens a second connection to the target for each, and joins
 * the two sockets in a Link. A Link has two Pipes, one for each direction, and each Pipe has a
 * reader thread that stamps what arrives with a due time and a writer thread that sends it on when
 * that time comes. The writers count themselves out in the Link's counter, by which the accepting
 * thread finds finished links and drops them. Teardown follows one order throughout: shut the
 * sockets down, join the threads, then close the descriptors.
 */
#include "delay_proxy.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <vector>

namespace Bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t pieceSize = 64 << 10;

// The failing call must be the last to have set errno, so callers make it within the argument.
void Check(bool succeeded, const char* what) {
    if (!succeeded) throw std::system_error(errno, std::generic_category(), what);
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

sockaddr* AsGeneric(sockaddr_in& address) {
    return reinterpret_cast<sockaddr*>(&address);
}

// Each piece is forwarded in one go, so Nagle's rule must not hold back its end.
void SendAtOnce(int socket) {
    const int yes = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

bool SendAll(int socket, const std::vector<char>& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        // May take only a part: if 40,000 of 65,536 bytes go, the next turn sends the other
        // 25,536. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE, which would
        // end the process.
        const ssize_t count = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// One direction of a connection: what one side sends, held until it is due at the other.
class Pipe {
public:
    Pipe(int from, int to, Clock::duration delay, Clock::time_point notBefore, std::atomic<int>& ended)
        : m_from(from), m_to(to), m_delay(delay), m_notBefore(notBefore), m_ended(ended) {}
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

private:
    struct Piece {
        Clock::time_point due;
        /// Empty for the end.
        std::vector<char> bytes;
    };

    void Read() {
        std::vector<char> buffer(pieceSize);
        for (;;) {
            const ssize_t count = recv(m_from, buffer.data(), buffer.size(), 0);
            if (count < 0 && errno == EINTR) continue;
            // With a delay of 50 ms, a client's bytes read 1 ms after the link began are due at
            // 150 ms: 100 ms for the handshake's round trip, then 50 ms for the way. Due times
            // never decrease, so a plain queue keeps them in order. An end or an error becomes an
            // empty piece and is delayed like data.
            Piece piece{std::max(Clock::now(), m_notBefore) + m_delay, {}};
            if (count > 0) piece.bytes.assign(buffer.begin(), buffer.begin() + count);
            const std::lock_guard lock(m_mutex);
            m_pieces.push_back(std::move(piece));
            m_arrived.notify_one();
            if (count <= 0) return;
        }
    }

    void Write(const std::stop_token& stop) {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(m_mutex);
                if (!m_arrived.wait(lock, stop, [this] { return !m_pieces.empty(); })) break;
                piece = std::move(m_pieces.front());
                m_pieces.pop_front();
            }
            std::mutex idle;
            std::unique_lock lock(idle);
            // A sleep that a stop request can cut short. It uses a mutex of its own, so that the
            // reader can go on queuing pieces, and its condition is always false, so that a
            // spurious wake does not send early.
            std::condition_variable_any().wait_until(lock, stop, piece.due, [] { return false; });
            if (stop.stop_requested()) break;
            if (piece.bytes.empty()) {
                // Passes on only the end of this direction; the other may still carry an answer.
                shutdown(m_to, SHUT_WR);
                break;
            }
            if (!SendAll(m_to, piece.bytes)) {
                shutdown(m_from, SHUT_RD);  // so that the reader ends as well
                break;
            }
        }
        ++m_ended;
    }

    int m_from;
    int m_to;
    Clock::duration m_delay;
    Clock::time_point m_notBefore;
    std::atomic<int>& m_ended;
    std::mutex m_mutex;
    std::condition_variable_any m_arrived;
    std::deque<Piece> m_pieces;
    // The threads come last, so they start when all they use exists and are joined before it goes.
    // Read takes no stop token: whoever destroys a Pipe must first shut its source socket down, or
    // the join could wait forever.
    std::jthread m_reader{[this] { Read(); }};
    std::jthread m_writer{[this](const std::stop_token& stop) { Write(stop); }};
};

}  // namespace

class DelayProxy::Link {
public:
    Link(int client, int server, Clock::duration delay)
        : m_client(client),
          m_server(server),
          // A client on loopback sends at once what it would send a round trip later.
          m_up(std::make_unique<Pipe>(client, server, delay, Clock::now() + 2 * delay, m_ended)),
          m_down(std::make_unique<Pipe>(server, client, delay, Clock::time_point(), m_ended)) {}
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    ~Link() {
        // Wakes threads blocked in recv or send. The descriptors are closed only after the joins,
        // since a closed number could be given to another socket while a thread still uses it.
        shutdown(m_client, SHUT_RDWR);
        shutdown(m_server, SHUT_RDWR);
        m_up.reset();
        m_down.reset();
        close(m_client);
        close(m_server);
    }

    bool HasEnded() const { return m_ended == 2; }

private:
    int m_client;
    int m_server;
    std::atomic<int> m_ended = 0;
    std::unique_ptr<Pipe> m_up;
    std::unique_ptr<Pipe> m_down;
};

DelayProxy::DelayProxy() {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    Check(m_listener >= 0, "socket");
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    Check(bind(m_listener, AsGeneric(address), sizeof address) == 0, "bind");
    Check(listen(m_listener, SOMAXCONN) == 0, "listen");
    // Port 0 let the system choose, so the real port has to be asked for.
    Check(getsockname(m_listener, AsGeneric(address), &size) == 0, "getsockname");
    m_port = ntohs(address.sin_port);
    m_acceptor = std::jthread([this](const std::stop_token& stop) { Accept(stop); });
}

DelayProxy::~DelayProxy() {
    m_acceptor.request_stop();
    shutdown(m_listener, SHUT_RDWR);  // ends a waiting accept
    m_acceptor.join();
    m_links.clear();
    close(m_listener);
}

void DelayProxy::Accept(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0 && errno == EINTR) continue;
        if (client < 0) return;
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in target = Loopback(m_target);
        if (server < 0 || connect(server, AsGeneric(target), sizeof target) != 0) {
            close(client);
            if (server >= 0) close(server);
            continue;
        }
        SendAtOnce(client);
        SendAtOnce(server);
        ++m_connections;
        const std::lock_guard lock(m_mutex);
        // Finished links keep their sockets until the next connection comes or the proxy is
        // destroyed.
        std::erase_if(m_links, [](const std::unique_ptr<Link>& link) { return link->HasEnded(); });
        m_links.push_back(std::make_unique<Link>(client, server, m_delay.load()));
    }
}

}  // namespace Bench
