// Servers on free loopback ports, written on bare sockets so that they share no code with the client's.
#pragma once

#include <netinet/in.h>
#include <openssl/types.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/kcp.h"
#include "support/certificate.h"

namespace Testing {

/// While it does not listen, a TCP one refuses connections.
class LoopbackSocket {
public:
    explicit LoopbackSocket(int type);
    LoopbackSocket(const LoopbackSocket&) = delete;
    ~LoopbackSocket();

    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

protected:
    int m_socket;
    int m_port;
};

/// Answers on the conversation of the first datagram that it hears. It runs on the test's thread.
class KcpServer : public LoopbackSocket {
public:
    KcpServer() : LoopbackSocket(SOCK_DGRAM) {}

    /// Takes what has arrived and sends what is due.
    void Pump();
    void Send(Platform::ByteView message) { m_kcp.value().Send(message); }
    /// Sends a datagram to the client of `other`.
    void Impersonate(const KcpServer& other, Platform::ByteView datagram) const;

    std::vector<Platform::Bytes> datagrams;
    std::vector<Platform::Bytes> messages;

private:
    std::optional<Platform::Kcp> m_kcp;
    sockaddr m_client{};
};

/// The server's end of a connection. Its calls block, and throw `Ended` once the client has gone.
class Peer {
public:
    struct Ended {};

    struct Frame {
        enum Opcode { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

        int opcode = Binary;
        bool final = true;
        Platform::Bytes payload;

        bool operator==(const Frame&) const = default;
    };

    Peer(int socket, SSL* tls) : m_socket(socket), m_tls(tls) {}

    /// Whatever has arrived, at least one byte.
    std::size_t ReadSome(std::span<std::uint8_t> buffer);
    Platform::Bytes Read(std::size_t count);
    void Write(Platform::ByteView bytes);
    /// Sends back every byte, without allocating.
    void Echo();
    /// Makes the end of the connection a reset.
    void ResetOnClose();

    /// Gives the request's header.
    std::string AcceptWebSocket();
    Frame ReadFrame();
    void WriteFrame(const Frame& frame);
    void EchoFrames();

private:
    int m_socket;
    SSL* m_tls;
};

/// Accepts one connection and runs `script` on a thread of its own. The connection is closed when the script
/// ends. Declare the server before its client.
class StreamServer : public LoopbackSocket {
public:
    explicit StreamServer(std::function<void(Peer&)> script,
                          const SelfSignedCertificate* certificate = nullptr);
    ~StreamServer();

    /// Waits for the script to end, after which what it wrote to the test's variables may be read.
    void Join() { m_thread.join(); }

private:
    std::jthread m_thread;
};

}  // namespace Testing
