// Shared by the two source files that wrap Asio. Include it nowhere else: Asio is slow to compile.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <fcntl.h>

#include <algorithm>

#include "platform/net/ip_end_point.h"

namespace Platform {

namespace asio = boost::asio;

using AsioError = boost::system::error_code;
using AsioTcpSocket = asio::basic_stream_socket<asio::ip::tcp, asio::io_context::executor_type>;

template <typename Protocol>
typename Protocol::endpoint ToAsio(const IPEndPoint& endPoint) {
    const auto& bytes = endPoint.address;
    if (endPoint.isV6) return {asio::ip::address_v6(bytes), endPoint.port};
    return {asio::ip::address_v4({bytes[0], bytes[1], bytes[2], bytes[3]}), endPoint.port};
}

template <typename Protocol>
IPEndPoint FromAsio(const asio::ip::basic_endpoint<Protocol>& endPoint) {
    const asio::ip::address address = endPoint.address();
    IPEndPoint result{.isV6 = address.is_v6(), .port = endPoint.port()};
    if (result.isV6) {
        result.address = address.to_v6().to_bytes();
    } else {
        std::ranges::copy(address.to_v4().to_bytes(), result.address.begin());
    }
    return result;
}

/// A browser that the game opens must not keep the game's connections alive.
template <typename Socket>
void HideFromChildProcesses(Socket& socket) {
    fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
}

}  // namespace Platform
