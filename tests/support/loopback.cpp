#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Testing {

std::uint16_t BindToLoopback(int socket) {
    sockaddr_in address{
        .sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t size = sizeof address;
    // Port 0 lets the system choose. `getsockname` then overwrites `address` with the real port,
    // in network byte order, hence `ntohs` below.
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error(std::string("no port on loopback: ") + std::strerror(errno));
    return ntohs(address.sin_port);
}

}  // namespace Testing
