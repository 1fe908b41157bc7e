#include "platform/net/ip_end_point.h"

#include <arpa/inet.h>
#include <fmt/core.h>

#include <algorithm>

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

AddressSpace SpaceOf(const IPEndPoint& address) {
    const auto& bytes = address.address;
    std::array<std::uint8_t, 4> v4{bytes[0], bytes[1], bytes[2], bytes[3]};
    if (address.isV6) {
        static constexpr std::array<std::uint8_t, 12> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (!std::equal(mapped.begin(), mapped.end(), bytes.begin())) {
            static constexpr std::array<std::uint8_t, 16> none{},
                loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
            if (bytes == none || bytes == loopback) return AddressSpace::Local;
            if ((bytes[0] & 0xfe) == 0xfc || (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80))
                return AddressSpace::Private;
            return AddressSpace::Public;
        }
        v4 = {bytes[12], bytes[13], bytes[14], bytes[15]};
    }
    if (v4[0] == 127 || v4[0] == 0) return AddressSpace::Local;
    if (v4[0] == 10 || (v4[0] == 172 && (v4[1] & 0xf0) == 16) || (v4[0] == 192 && v4[1] == 168) ||
        (v4[0] == 100 && (v4[1] & 0xc0) == 64) || (v4[0] == 169 && v4[1] == 254))
        return AddressSpace::Private;
    return AddressSpace::Public;
}

AddressSpace SpaceOf(std::string_view address) {
    const std::optional<IPEndPoint> parsed = IPEndPoint::Parse(address.substr(0, address.find('%')), 0);
    return parsed ? SpaceOf(*parsed) : AddressSpace::Local;
}

}  // namespace Platform
