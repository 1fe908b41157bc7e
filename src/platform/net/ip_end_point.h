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

/// How far inside the player's own networks an address lies. As on the web, what a page fetches may come
/// only from its own space or one further out: a page on the internet reaches nothing of the player's
/// networks, one on the home network nothing of this machine.
enum class AddressSpace : std::uint8_t {
    Public,
    /// Whatever the internet cannot reach: the home or company network's ranges (10/8, 172.16/12,
    /// 192.168/16, fc00::/7, fec0::/10), the carriers' shared one (100.64/10), link-local ones (169.254/16,
    /// fe80::/10), and the other blocks that the registries of special-purpose addresses keep off the
    /// internet or answer from the nearest server (198.18/15, 192.0.0/24, documentation, multicast, 240/4,
    /// 2001::/23, ...).
    Private,
    /// This machine: loopback, and the unspecified address, which reaches it too.
    Local,
};

/// By the address alone. An IPv6 address that carries an IPv4 one (mapped, compatible, translated, NAT64's
/// prefixes, 6to4) counts as that IPv4 address, or as private if its block alone is.
AddressSpace SpaceOf(const IPEndPoint& address);
/// The same for an address in numbers, as `IPEndPoint::Parse` reads it, perhaps with an IPv6 zone after
/// "%". Anything else counts as `Public`, which reaches least.
AddressSpace SpaceOf(std::string_view address);
/// Where a connection to an address in numbers leads: as `SpaceOf`, except that the machine's own
/// addresses, on any of its interfaces, count as `Local`. Nothing for anything else, which nothing may
/// reach. Any thread; it asks the system for its addresses at most once a second.
std::optional<AddressSpace> SpaceOfTarget(std::string_view address);
/// The space of what an exchange came from, which decides what may be reached from there: as
/// `SpaceOfTarget`, so that a page from a server of this machine reaches that server, except that what
/// cannot be read counts as `Public`.
inline AddressSpace SpaceOfOrigin(std::string_view address) {
    return SpaceOfTarget(address).value_or(AddressSpace::Public);
}
/// Whether what is in `from` may reach `target`.
constexpr bool MayReach(AddressSpace from, AddressSpace target) {
    return target <= from;
}

/// Blocks, and cannot be interrupted. Throws `std::runtime_error` when `host` has no address.
std::vector<IPEndPoint> LookUpHost(const std::string& host, std::uint16_t port);

}  // namespace Platform
