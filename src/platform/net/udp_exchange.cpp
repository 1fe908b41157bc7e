/*
 * Makes a fresh socket for each call, sends the request and gives back the first datagram that
 * arrives.
 */
#include "platform/net/udp_exchange.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "platform/net/udp_socket.h"

namespace Platform {

Bytes UdpExchange(const std::string& host, std::uint16_t port, ByteView request,
                  std::chrono::milliseconds timeout, const std::optional<IPEndPoint>& nameServer) {
    const std::vector<IPEndPoint> addresses =
        nameServer ? LookUpHostAt(*nameServer, host, port) : LookUpHost(host, port);
    // The projection finds the first address whose isV6 is false, because the socket speaks IPv4
    // only.
    const auto server = std::ranges::find(addresses, false, &IPEndPoint::isV6);
    if (server == addresses.end()) throw std::runtime_error(host + ": no IPv4 address");

    UdpSocket socket;
    socket.Connect(*server);
    socket.SendTo(request, *server);
    socket.WaitForDatagram(timeout);

    // The largest UDP payload over IPv4 is 65507 bytes, so no answer is cut short.
    Bytes answer(65536);
    IPEndPoint sender;
    const auto size = socket.ReceiveFrom(answer, sender);
    // A datagram of size 0 still counts as an answer.
    if (!size) throw std::system_error(std::make_error_code(std::errc::timed_out), host);
    answer.resize(*size);
    return answer;
}

}  // namespace Platform
