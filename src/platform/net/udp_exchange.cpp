#include "platform/net/udp_exchange.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace Platform {
namespace {

struct Socket {
    ~Socket() { close(descriptor); }

    int descriptor;
};

}  // namespace

Bytes UdpExchange(const std::string& host, std::uint16_t port, ByteView request,
                  std::chrono::milliseconds timeout) {
    const addrinfo hints{.ai_family = AF_INET, .ai_socktype = SOCK_DGRAM};
    addrinfo* first = nullptr;
    if (const int error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &first)) {
        throw std::runtime_error(host + ": " + gai_strerror(error));
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(first, &freeaddrinfo);

    const auto check = [&](ssize_t result) {
        if (result < 0) throw std::system_error(errno, std::generic_category(), host);
        return result;
    };
    const Socket udp{static_cast<int>(check(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)))};
    check(connect(udp.descriptor, first->ai_addr, first->ai_addrlen));
    check(send(udp.descriptor, request.data(), request.size(), 0));

    pollfd readable{.fd = udp.descriptor, .events = POLLIN};
    if (check(poll(&readable, 1, static_cast<int>(timeout.count()))) == 0) {
        throw std::system_error(std::make_error_code(std::errc::timed_out), host);
    }
    Bytes answer(65536);
    answer.resize(check(recv(udp.descriptor, answer.data(), answer.size(), MSG_DONTWAIT)));
    return answer;
}

}  // namespace Platform
