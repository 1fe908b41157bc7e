#include "platform/net/ip_end_point.h"

#include <arpa/inet.h>
#include <fmt/core.h>

namespace Platform {

std::optional<IPEndPoint> IPEndPoint::Parse(std::string_view host, std::uint16_t port) {
    if (host.find('\0') != std::string_view::npos) return std::nullopt;
    IPEndPoint result{.isV6 = host.find(':') != std::string_view::npos, .port = port};
    if (result.isV6 && host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    if (inet_pton(result.isV6 ? AF_INET6 : AF_INET, std::string(host).c_str(), result.address.data()) != 1) {
        return std::nullopt;
    }
    return result;
}

std::string IPEndPoint::ToString() const {
    std::array<char, INET6_ADDRSTRLEN> host{};
    inet_ntop(isV6 ? AF_INET6 : AF_INET, address.data(), host.data(), host.size());
    return isV6 ? fmt::format("[{}]:{}", host.data(), port) : fmt::format("{}:{}", host.data(), port);
}

}  // namespace Platform
