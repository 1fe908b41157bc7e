/*
 * Runs a WebSocket client on an io_context that the main thread polls once a frame. Connecting is
 * a chain of steps: parse the URL, look the name up on a separate thread, open the socket, shake
 * hands over TLS for wss, then upgrade to WebSocket. Success, a failed step and the deadline meet
 * in FinishConnecting, which reports the first outcome. Messages and the close then run on the
 * same stream, and closing the socket ends whatever is pending there. The public class forwards to
 * a shared Connection until Abort lets go of it.
 */
#include "platform/net/web_socket.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <optional>
#include <thread>
#include <utility>

#include "platform/engine/main_thread.h"
#include "platform/net/asio_support.h"
#include "platform/net/web_socket_url.h"

namespace Platform {

namespace beast = boost::beast;
namespace ssl = asio::ssl;
using asio::ip::tcp;

namespace {

constexpr std::chrono::seconds connectTimeout{30};
constexpr std::chrono::seconds closeTimeout{5};
// Lets a frame end however fast the server sends.
constexpr int maxHandlersPerFrame = 8192;
// A client masks its payload in this buffer before sending, so a message of 200000 bytes leaves in
// four pieces, three of 65536 and one of 3392.
constexpr std::size_t writeBufferSize = 65536;

/// A socket with or without TLS, so that Beast is compiled once for both.
struct Transport {
    using executor_type = AsioTcpSocket::executor_type;

    explicit Transport(asio::io_context& context) : socket(context) {}

    void UseTls(const std::string& host) {
        ssl::context settings(ssl::context::tls_client);
        SSL_CTX_set_min_proto_version(settings.native_handle(), TLS1_2_VERSION);
        settings.set_default_verify_paths();
        // The SSL object copies the minimum version as it is made, so that has to be set before
        // this. It also holds its own reference to the native context, so `settings` may go when
        // the function returns.
        tls.emplace(socket, settings);
        tls->set_verify_mode(ssl::verify_peer);
        tls->set_verify_callback(ssl::host_name_verification(host));
        // Server name indication is for names only, so a host that parses as an address goes
        // without it.
        if (!IPEndPoint::Parse(host, 0)) SSL_set_tlsext_host_name(tls->native_handle(), host.c_str());
    }

    // The rest is what Beast asks of a stream.
    executor_type get_executor() { return socket.get_executor(); }
    AsioTcpSocket& next_layer() { return socket; }

    template <typename Buffers, typename Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        if (tls) return tls->async_read_some(buffers, std::forward<Handler>(handler));
        socket.async_read_some(buffers, std::forward<Handler>(handler));
    }

    template <typename Buffers, typename Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        if (tls) return tls->async_write_some(buffers, std::forward<Handler>(handler));
        socket.async_write_some(buffers, std::forward<Handler>(handler));
    }

    /// Follows the close messages. It does not wait for the server to hang up, which some never do.
    template <typename Handler>
    friend void async_teardown(beast::role_type /*role*/, Transport& transport, Handler&& handler) {
        // Errors are ignored because the connection is over either way. The handler is posted,
        // since a completion handler must not run inside the call that starts the operation.
        AsioError ignored;
        transport.socket.shutdown(tcp::socket::shutdown_send, ignored);
        asio::post(transport.get_executor(),
                   beast::bind_front_handler(std::forward<Handler>(handler), AsioError()));
    }

    // Declared before `tls`, which refers to it, so that it is destroyed after it.
    AsioTcpSocket socket;
    std::optional<ssl::stream<AsioTcpSocket&>> tls;
};

}  // namespace

/// Its handlers run only inside `Poll`, which keeps it alive, so they may hold a plain `this`.
class WebSocket::Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection() {
        m_stream.binary(true);
        // Each message goes out as a single frame, whatever its length.
        m_stream.auto_fragment(false);
        m_stream.write_buffer_bytes(writeBufferSize);
        m_stream.read_message_max(0);  // the receiver's buffer is the limit
        // Beast calls this during a read, before that read completes with an error. The flag lets
        // Receive tell an orderly close from a broken connection.
        m_stream.control_callback([this](beast::websocket::frame_type type, beast::string_view) {
            if (type == beast::websocket::frame_type::close) m_closeReceived = true;
        });
    }

    void PollNextFrame() {
        m_mainThread->Post([weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->Poll();
        });
    }

    // A parsed `m_url` marks the one attempt as used. A URL that does not parse leaves it empty,
    // so Connect may then be called again.
    void Connect(const std::string& url, Done done) {
        if (m_url) return Fail(std::move(done), "a WebSocket connects only once");
        try {
            m_url = WebSocketUrl::Parse(url);
            if (m_url->secure) m_stream.next_layer().UseTls(m_url->host);
        } catch (const std::exception& error) {
            return Fail(std::move(done), error.what());
        }
        m_connected = std::move(done);
        SetDeadline(connectTimeout);
        LookUp();
    }

    void Send(ByteView message, Done done) {
        m_stream.async_write(
            asio::buffer(message.data(), message.size()),
            [this, done = std::move(done)](const AsioError& error, std::size_t) { done(Describe(error)); });
    }

    void Receive(std::span<std::uint8_t> buffer, Received received) {
        m_stream.async_read_some(
            asio::buffer(buffer.data(), buffer.size()),
            [this, received = std::move(received)](const AsioError& error, std::size_t count) {
                // The server's close message stands even if our answer to it could not be sent.
                if (error && m_closeReceived) return received({}, {.endOfMessage = true, .isClose = true});
                received(Describe(error), {.count = count, .endOfMessage = m_stream.is_message_done()});
            });
    }

    // If the server does not answer in time, the deadline closes the socket. That makes
    // async_close fail, and `done` hears "timed out".
    void Close(CloseStatus status, const std::string& description, Done done) {
        SetDeadline(closeTimeout);
        // A close frame has room for 123 bytes of description after the two of the status.
        const beast::websocket::close_reason reason(static_cast<beast::websocket::close_code>(status),
                                                    description);
        m_stream.async_close(reason, [this, done = std::move(done)](const AsioError& error) {
            m_deadline.cancel();
            done(Describe(error));
        });
    }

    // Closing the socket alone would still queue the pending handlers with an error. The flag
    // keeps Poll from running them, and they are destroyed with the context.
    void Abort() {
        m_aborted = true;
        CloseSocket();
    }

private:
    void Poll() {
        if (m_aborted) return;
        // Arranged before any handler runs, so a callback that throws does not end the polling.
        PollNextFrame();
        // A context that runs out of work counts as stopped, and poll_one would then do nothing in
        // later frames.
        m_context.restart();
        // Handlers run one at a time, so that an Abort from inside a callback takes effect before
        // the next one.
        for (int count = 0; count < maxHandlersPerFrame && !m_aborted; ++count) {
            if (m_context.poll_one() == 0) break;
        }
    }

    // Posted rather than called, so that `done` runs in a later Poll and not inside Connect.
    void Fail(Done done, std::string error) {
        asio::post(m_context, [done = std::move(done), error = std::move(error)] { done(error); });
    }

    // Gives an empty string for success. After the deadline, operations fail merely because their
    // socket was closed, so the time-out is named instead of that error.
    std::string Describe(const AsioError& error) const {
        if (!error) return {};
        return m_timedOut ? "timed out" : error.message();
    }

    void CloseSocket() {
        AsioError ignored;
        m_stream.next_layer().socket.close(ignored);
    }

    // Setting a new expiry cancels the earlier wait, whose handler then returns at its first
    // check. FinishConnecting does nothing when the deadline belongs to a close, as `m_connected`
    // is empty by then.
    void SetDeadline(std::chrono::seconds timeout) {
        m_deadline.expires_after(timeout);
        m_deadline.async_wait([this](const AsioError& cancelled) {
            if (cancelled) return;
            m_timedOut = true;
            CloseSocket();
            FinishConnecting("timed out");
        });
    }

    // The thread works on copies and touches no member, so the connection may go away while the
    // look-up runs. The weak pointer is locked only on the main thread.
    void LookUp() {
        // Detached, because a name look-up cannot be interrupted and must not hold up the frame.
        std::thread([url = *m_url, mainThread = m_mainThread, weak = weak_from_this()] {
            std::vector<tcp::endpoint> addresses;
            std::string error;
            try {
                for (const auto& found : LookUpHost(url.host, url.port))
                    addresses.push_back(ToAsio<tcp>(found));
            } catch (const std::exception& failure) {
                error = failure.what();
            }
            mainThread->Post([weak, addresses, error] {
                const auto self = weak.lock();
                // After the deadline the failure has been reported already, and going on would
                // open a socket that nobody expects.
                if (!self || self->m_aborted || self->m_timedOut) return;
                error.empty() ? self->OpenSocket(addresses) : self->FinishConnecting(error);
            });
        }).detach();
    }

    // Tries the addresses in turn until one accepts. An empty list ends in an error as well.
    void OpenSocket(const std::vector<tcp::endpoint>& addresses) {
        Transport& transport = m_stream.next_layer();
        asio::async_connect(transport.socket, addresses, [this, &transport](AsioError error, const auto&) {
            // The option writes its result to the same variable, so the next check covers both
            // steps.
            if (!error) transport.socket.set_option(tcp::no_delay(true), error);
            if (error) return FinishConnecting(Describe(error));
            HideFromChildProcesses(transport.socket);
            if (!transport.tls) return Upgrade();
            transport.tls->async_handshake(ssl::stream_base::client, [this](const AsioError& refusal) {
                refusal ? FinishConnecting(Describe(refusal)) : Upgrade();
            });
        });
    }

    void Upgrade() {
        m_stream.async_handshake(m_url->authority, m_url->target,
                                 [this](const AsioError& error) { FinishConnecting(Describe(error)); });
    }

    // Taking `m_connected` out first makes the report happen once. When the deadline closes the
    // socket, the interrupted step comes here too and finds nothing left to call.
    void FinishConnecting(const std::string& error) {
        const Done done = std::exchange(m_connected, nullptr);
        if (!done) return;
        // Without this the connect deadline would later close a connection that had opened.
        m_deadline.cancel();
        if (!error.empty()) CloseSocket();
        done(error);
    }

    std::shared_ptr<MainThread> m_mainThread = GetMainThread();
    // Declared before the timer and the stream, which use it and must be destroyed first.
    asio::io_context m_context;
    asio::steady_timer m_deadline{m_context};
    beast::websocket::stream<Transport, false> m_stream{m_context};
    std::optional<WebSocketUrl> m_url;
    Done m_connected;
    bool m_closeReceived = false;
    bool m_timedOut = false;
    bool m_aborted = false;
};

WebSocket::WebSocket() : m_connection(std::make_shared<Connection>()) {
    // Not done in the constructor of Connection, where weak_from_this is still empty and the
    // posted call would find nothing to poll.
    m_connection->PollNextFrame();
}

// After Abort this and the other forwarding calls do nothing, and their callbacks never run.
void WebSocket::Connect(const std::string& url, Done done) {
    if (m_connection) m_connection->Connect(url, std::move(done));
}

void WebSocket::Send(ByteView message, Done done) {
    if (m_connection) m_connection->Send(message, std::move(done));
}

void WebSocket::Receive(std::span<std::uint8_t> buffer, Received received) {
    if (m_connection) m_connection->Receive(buffer, std::move(received));
}

void WebSocket::Close(CloseStatus status, const std::string& description, Done done) {
    if (m_connection) m_connection->Close(status, description, std::move(done));
}

void WebSocket::Abort() {
    // The local pointer keeps the connection alive through the call. Inside a callback, the
    // reference that the running poll holds keeps it alive until the handler returns.
    if (const auto connection = std::exchange(m_connection, nullptr)) connection->Abort();
}

}  // namespace Platform
