#include "devserver/udp_responder.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <string>
#include <system_error>

UdpResponder::UdpResponder(std::uint16_t port, Handler handler)
    : m_socket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        const int reason = errno;
        close(m_socket);
        throw std::system_error(reason, std::generic_category(), "UDP port " + std::to_string(port));
    }
    m_port = ntohs(address.sin_port);

    m_thread = std::jthread([this, handler = std::move(handler)](const std::stop_token& stop) {
        std::array<std::uint8_t, 2048> request{};
        while (!stop.stop_requested()) {
            sockaddr peer{};
            socklen_t peerSize = sizeof peer;
            const ssize_t count = recvfrom(m_socket, request.data(), request.size(), 0, &peer, &peerSize);
            if (count <= 0) continue;
            const Platform::Bytes answer = handler({request.data(), static_cast<std::size_t>(count)});
            if (!answer.empty()) sendto(m_socket, answer.data(), answer.size(), 0, &peer, peerSize);
        }
    });
}

UdpResponder::~UdpResponder() {
    m_thread.request_stop();
    shutdown(m_socket, SHUT_RD);  // ends the thread's wait
    m_thread.join();
    close(m_socket);
}
