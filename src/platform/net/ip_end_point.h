// A numeric address with a port, and the look-up of a name's addresses. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// By default "any IPv4 address, any port".
struct IPEndPoint {
    /// Nothing unless `host` is an IPv4 or IPv6 address in numbers; the latter may stand in brackets.
    static std::optional<IPEndPoint> Parse(std::string_view host, std::uint16_t port);

    /// "10.0.0.5:7000" or "[::1]:7000".
    std::string ToString() const;
    bool operator==(const IPEndPoint&) const = default;

    /// In network order. An IPv4 address takes the first four bytes and leaves the rest zero.
    std::array<std::uint8_t, 16> address{};
    bool isV6 = false;
    std::uint16_t port = 0;
};

/// Blocks, and cannot be interrupted. Throws `std::runtime_error` when `host` has no address.
std::vector<IPEndPoint> LookUpHost(const std::string& host, std::uint16_t port);
/// The same, but asks the IPv4 name server `nameServer` alone for the IPv4 addresses, through the system's
/// resolver library and with its time-outs and attempts; the hosts file is not read.
std::vector<IPEndPoint> LookUpHostAt(const IPEndPoint& nameServer, const std::string& host,
                                     std::uint16_t port);

}  // namespace Platform
