/*
 * Plays the far end of a connection for network tests: a datagram endpoint that the test pumps on
 * its own thread, and a stream server that accepts one client and runs a script against it on
 * another. Both bind a free loopback port through the same base. Stream traffic passes through two
 * primitives that pick TLS or the bare socket, and the WebSocket handshake and frames are built on
 * those. When either primitive cannot go on it throws, which unwinds the script to the server's
 * thread, where the connection is closed.
 */
#include "test_servers.h"

#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <system_error>

#include "network/time_helper.h"
#include "platform/core/base64.h"

using namespace Platform;

namespace Testing {
namespace {

using Tls = std::unique_ptr<SSL, decltype(&SSL_free)>;

Tls MakeTls(const SelfSignedCertificate* certificate) {
    // This null later selects plain TCP, both in the server's thread and in `Peer`.
    if (!certificate) return {nullptr, &SSL_free};
    const std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()),
                                                                    &SSL_CTX_free);
    SSL_CTX_use_certificate_file(context.get(), certificate->certificateFile.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(context.get(), certificate->keyFile.c_str(), SSL_FILETYPE_PEM);
    // The SSL object takes its own reference to the context, so freeing `context` on return leaves
    // it usable.
    return {SSL_new(context.get()), &SSL_free};
}

}  // namespace

LoopbackSocket::LoopbackSocket(int type) : m_socket(socket(AF_INET, type | SOCK_CLOEXEC, 0)) {
    // The port stays 0, so that `bind` picks a free one; `getsockname` then writes the choice back
    // into `address`.
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* const generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    if (bind(m_socket, generic, size) != 0 || getsockname(m_socket, generic, &size) != 0) {
        throw std::system_error(errno, std::generic_category(), "a loopback socket");
    }
    m_port = ntohs(address.sin_port);
}

LoopbackSocket::~LoopbackSocket() {
    close(m_socket);
}

void KcpServer::Pump() {
    const auto now = static_cast<std::uint32_t>(KCPNetwork::TimeHelper::Now());
    std::array<std::uint8_t, 2048> buffer{};
    socklen_t size = sizeof m_client;
    // With MSG_DONTWAIT an empty queue gives -1 and ends the loop instead of blocking.
    for (ssize_t count = 0;
         (count = recvfrom(m_socket, buffer.data(), buffer.size(), MSG_DONTWAIT, &m_client, &size)) > 0;) {
        ByteView datagram = datagrams.emplace_back(buffer.begin(), buffer.begin() + count);
        if (!m_kcp) {
            // The conversation is known only from the client's first datagram, so until one is
            // pumped `Send` throws on the empty optional.
            m_kcp.emplace(KcpSegment::Take(datagram).value().conversation,
                          Kcp::Tuning{10, 1, 30, 32, 512, 470});
            m_kcp->SetOutput([this](ByteView answer) { Impersonate(*this, answer); });
        }
        m_kcp->Input(datagrams.back(), now);
    }
    if (!m_kcp) return;
    while (const auto length = m_kcp->PeekSize()) m_kcp->Receive(messages.emplace_back(*length));
    m_kcp->Flush(now);
}

// Goes out from this server's own port, so the client of `other` sees a sender that is not its
// server.
void KcpServer::Impersonate(const KcpServer& other, ByteView datagram) const {
    sendto(m_socket, datagram.data(), datagram.size(), 0, &other.m_client, sizeof other.m_client);
}

std::size_t Peer::ReadSome(std::span<std::uint8_t> buffer) {
    const ssize_t count = m_tls ? SSL_read(m_tls, buffer.data(), static_cast<int>(buffer.size()))
                                : read(m_socket, buffer.data(), buffer.size());
    // End of stream, an error and an expired receive timeout all become `Ended`, so a caller never
    // gets a count of 0.
    if (count <= 0) throw Ended();
    return count;
}

Bytes Peer::Read(std::size_t count) {
    Bytes bytes(count);
    // A count of 0 never reaches the socket, where an empty read would pass for the end; frames
    // without payload rely on this.
    for (std::span rest(bytes); !rest.empty();) rest = rest.subspan(ReadSome(rest));
    return bytes;
}

void Peer::Write(ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t count = m_tls ? SSL_write(m_tls, bytes.data(), static_cast<int>(bytes.size()))
                                    : write(m_socket, bytes.data(), bytes.size());
        if (count <= 0) throw Ended();
        bytes = bytes.subspan(count);
    }
}

void Peer::Echo() {
    for (std::array<std::uint8_t, 65536> buffer{};;) Write({buffer.data(), ReadSome(buffer)});
}

void Peer::ResetOnClose() {
    // Lingering for 0 seconds makes the later `close` drop unsent data and send a reset.
    const linger none{.l_onoff = 1, .l_linger = 0};
    setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &none, sizeof none);
}

std::string Peer::AcceptWebSocket() {
    std::string request;
    while (!request.ends_with("\r\n\r\n")) request += AsText(Read(1));
    constexpr std::string_view keyField = "Sec-WebSocket-Key: ";
    const std::string key =
        request.substr(request.find(keyField) + keyField.size(), 24) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    std::array<std::uint8_t, SHA_DIGEST_LENGTH> digest{};
    SHA1(AsBytes(key).data(), key.size(), digest.data());
    Write(
        AsBytes("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Accept: " +
                ToBase64(digest) + "\r\n\r\n"));
    return request;
}

Peer::Frame Peer::ReadFrame() {
    const Bytes head = Read(2);
    std::size_t size = head[1] & 0x7F;
    if (size >= 126) {
        // A first length of 126 announces two more bytes, 127 eight, highest first: 0x01 0x2C
        // gives 1 << 8 | 0x2C = 300.
        const Bytes digits = Read(size == 126 ? 2 : 8);
        size = 0;
        for (const std::uint8_t digit : digits) size = size << 8 | digit;
    }
    // The mask is read unconditionally, as a client has to mask its frames.
    const Bytes mask = Read(4);
    Frame frame{.opcode = head[0] & 0x0F, .final = head[0] >= 0x80, .payload = Read(size)};
    for (std::size_t i = 0; i < size; ++i) frame.payload[i] ^= mask[i % 4];
    return frame;
}

void Peer::WriteFrame(const Frame& frame) {
    const std::size_t size = frame.payload.size();
    // A payload of 300 bytes is written as 126, 0x01, 0x2C; no mask follows, as a server sends
    // none.
    const int digits = size < 126 ? 0 : size < 65536 ? 2 : 8;
    Bytes bytes{static_cast<std::uint8_t>(frame.opcode | (frame.final ? 0x80 : 0)),
                static_cast<std::uint8_t>(digits == 0   ? size
                                          : digits == 2 ? 126
                                                        : 127)};
    for (int digit = digits - 1; digit >= 0; --digit) bytes.push_back(size >> (8 * digit) & 0xFF);
    bytes.insert(bytes.end(), frame.payload.begin(), frame.payload.end());
    Write(bytes);
}

void Peer::EchoFrames() {
    AcceptWebSocket();
    for (;;) WriteFrame(ReadFrame());
}

StreamServer::StreamServer(std::function<void(Peer&)> script, const SelfSignedCertificate* certificate)
    : LoopbackSocket(SOCK_STREAM) {
    // Otherwise a write after the client has gone would kill the test process instead of failing
    // and becoming `Ended`.
    std::signal(SIGPIPE, SIG_IGN);
    // Listening starts before the constructor returns, so a client made right after it is not
    // refused.
    listen(m_socket, 1);
    m_thread = std::jthread([this, script = std::move(script), tls = MakeTls(certificate)] {
        const int connection = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        // A read that hears nothing for 30 seconds fails, so a stuck script cannot hold up the
        // join for good.
        const timeval patience{.tv_sec = 30};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        try {
            Peer peer(connection, tls.get());
            if (!tls || (SSL_set_fd(tls.get(), connection) == 1 && SSL_accept(tls.get()) == 1)) script(peer);
        } catch (const Peer::Ended&) {
            // The usual end of a script that waits for more.
        }
        close(connection);
    });
}

// After this body the thread is joined, and only then does the base close the socket that the
// thread may be waiting on.
StreamServer::~StreamServer() {
    shutdown(m_socket, SHUT_RD);  // ends a wait for a client that never came
}

}  // namespace Testing
