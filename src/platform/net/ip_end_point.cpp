#include "platform/net/ip_end_point.h"

#include <arpa/inet.h>
#include <fmt/core.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace Platform {
namespace {

using Bytes16 = std::array<std::uint8_t, 16>;

/// What a range of addresses stands for. `carried` is where an IPv4 address lies inside an IPv6 one, whose
/// space it then takes; `space` is the least it counts as.
struct Range {
    Bytes16 prefix;
    int length;
    AddressSpace space;
    int carried = -1;
};

constexpr Bytes16 V4(std::uint8_t a, std::uint8_t b = 0, std::uint8_t c = 0, std::uint8_t d = 0) {
    return {a, b, c, d};
}
constexpr Bytes16 V6(std::uint16_t a, std::uint16_t b = 0, std::uint16_t c = 0, std::uint16_t d = 0,
                     std::uint16_t e = 0, std::uint16_t f = 0) {
    Bytes16 bytes{};
    const std::uint16_t groups[] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(groups[i]);
    }
    return bytes;
}

using enum AddressSpace;

// From the registries of special-purpose addresses: whatever is not reachable from anywhere on the internet
// lies in somebody's own network, and so counts as private at least. So do the anycast blocks, as they are
// answered by the nearest server, which may be the player's own router (port control, relays, AS112), and
// the blocks kept for documentation and benchmarking, which local proxies hand out as stand-ins for names.
// Everything else is public.
constexpr Range v4Ranges[] = {
    {V4(0), 8, Local},  // "this network": 0.0.0.0 reaches this machine
    {V4(127), 8, Local},
    {V4(10), 8, Private},
    {V4(100, 64), 10, Private},  // the carriers' shared space
    {V4(169, 254), 16, Private},
    {V4(172, 16), 12, Private},
    {V4(192, 0, 0), 24, Private},     // protocol assignments
    {V4(192, 0, 2), 24, Private},     // documentation
    {V4(192, 31, 196), 24, Private},  // AS112
    {V4(192, 52, 193), 24, Private},  // multicast relays
    {V4(192, 88, 99), 24, Private},   // 6to4 relays
    {V4(192, 168), 16, Private},
    {V4(192, 175, 48), 24, Private},  // AS112
    {V4(198, 18), 15, Private},       // benchmarking
    {V4(198, 51, 100), 24, Private},  // documentation
    {V4(203, 0, 113), 24, Private},   // documentation
    {V4(224), 4, Private},            // multicast
    {V4(240), 4, Private},            // reserved, and the broadcast address
};

constexpr Range v6Ranges[] = {
    {V6(0, 0, 0, 0, 0, 0xffff), 96, Public, 12},  // IPv4 mapped
    {V6(0, 0, 0, 0, 0xffff), 96, Public, 12},     // IPv4 translated
    {V6(0), 96, Public, 12},                      // IPv4 compatible, and so "::" and "::1" take 0/8's
    {V6(0x64, 0xff9b), 96, Public, 12},           // the translators' well-known prefix
    {V6(0x100), 63, Private},                     // discard, and the dummy prefix after it
    {V6(0x2001), 23, Private},         // protocol assignments: Teredo, anycasts, benchmarking, identifiers
    {V6(0x2001, 0xdb8), 32, Private},  // documentation
    {V6(0x2002), 16, Public, 2},       // 6to4
    {V6(0x2620, 0x4f, 0x8000), 48, Private},  // AS112
    {V6(0x3fff), 20, Private},                // documentation
    {V6(0x5f00), 16, Private},                // segment routing
    {V6(0xfc00), 7, Private},                 // unique local
    {V6(0xfe80), 10, Private},                // link-local
    {V6(0xfec0), 10, Private},                // site-local, given up on but still routed by some
    {V6(0xff00), 8, Private},                 // multicast
};

bool Within(const Bytes16& address, const Range& range) {
    const int whole = range.length / 8, rest = range.length % 8;
    if (!std::equal(range.prefix.begin(), range.prefix.begin() + whole, address.begin())) return false;
    const auto mask = static_cast<std::uint8_t>(0xff00 >> rest);
    return rest == 0 || (address[whole] & mask) == (range.prefix[whole] & mask);
}

AddressSpace SpaceOfV4(const Bytes16& address) {
    for (const Range& range : v4Ranges) {
        if (Within(address, range)) return range.space;
    }
    return Public;
}

AddressSpace Carried(const Bytes16& address, int at) {
    return SpaceOfV4(V4(address[at], address[at + 1], address[at + 2], address[at + 3]));
}

/// An IPv4 address mapped into IPv6 as that IPv4 address, so that the two compare equal.
IPEndPoint Unmapped(IPEndPoint address) {
    static constexpr Bytes16 mapped = V6(0, 0, 0, 0, 0, 0xffff);
    if (!address.isV6 || !std::equal(mapped.begin(), mapped.begin() + 12, address.address.begin()))
        return address;
    address.isV6 = false;
    std::copy_n(address.address.begin() + 12, 4, address.address.begin());
    std::fill(address.address.begin() + 4, address.address.end(), 0);
    return address;
}

/// The addresses of all of the machine's interfaces, without their ports. Asked for anew once a second at
/// most, as they change when networks come and go: asking is a netlink exchange of 0.1 to 0.2 ms, which
/// would be paid for each of a page's files when they connect at once.
class OwnAddresses {
public:
    bool Hold(const IPEndPoint& address) {
        const IPEndPoint wanted = Unmapped({.address = address.address, .isV6 = address.isV6});
        const std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (!m_asked || now - *m_asked >= std::chrono::seconds(1)) {
            Ask();
            m_asked = now;
        }
        return std::find(m_addresses.begin(), m_addresses.end(), wanted) != m_addresses.end();
    }

private:
    /// If the system cannot say, the addresses known before stay.
    void Ask() {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) return;
        m_addresses.clear();
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            const sockaddr* const found = entry->ifa_addr;
            IPEndPoint address;
            if (found && found->sa_family == AF_INET) {
                std::memcpy(address.address.data(), &reinterpret_cast<const sockaddr_in*>(found)->sin_addr,
                            4);
            } else if (found && found->sa_family == AF_INET6) {
                address.isV6 = true;
                std::memcpy(address.address.data(), &reinterpret_cast<const sockaddr_in6*>(found)->sin6_addr,
                            16);
            } else {
                continue;
            }
            m_addresses.push_back(Unmapped(address));
        }
        freeifaddrs(list);
    }

    std::mutex m_mutex;
    std::vector<IPEndPoint> m_addresses;
    std::optional<std::chrono::steady_clock::time_point> m_asked;
};

/// An address in numbers, perhaps with an IPv6 zone after "%", which says nothing of where it leads.
std::optional<IPEndPoint> ParseWithZone(std::string_view address) {
    return IPEndPoint::Parse(address.substr(0, address.find('%')), 0);
}

}  // namespace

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
    const Bytes16& bytes = address.address;
    if (!address.isV6) return SpaceOfV4(bytes);
    static constexpr Range localTranslation{V6(0x64, 0xff9b, 1), 48, Public};
    if (Within(bytes, localTranslation)) {
        // Where the IPv4 address lies depends on the length of the prefix, which only the network knows:
        // each place that a prefix within this one may put it counts, but for what lands in 0/8, which no
        // translator goes to (and where the zeros of a longer or shorter prefix land).
        static constexpr std::array<std::array<int, 4>, 4> places{
            {{6, 7, 9, 10}, {7, 9, 10, 11}, {9, 10, 11, 12}, {12, 13, 14, 15}}};
        std::optional<AddressSpace> space;
        for (const auto& at : places) {
            const Bytes16 carried = V4(bytes[at[0]], bytes[at[1]], bytes[at[2]], bytes[at[3]]);
            if (carried[0] != 0) space = std::max(space.value_or(Public), SpaceOfV4(carried));
        }
        return space.value_or(Local);
    }
    for (const Range& range : v6Ranges) {
        if (Within(bytes, range))
            return range.carried < 0 ? range.space : std::max(range.space, Carried(bytes, range.carried));
    }
    return Public;
}

AddressSpace SpaceOf(std::string_view address) {
    const std::optional<IPEndPoint> parsed = ParseWithZone(address);
    return parsed ? SpaceOf(*parsed) : Public;
}

std::optional<AddressSpace> SpaceOfTarget(std::string_view address) {
    const std::optional<IPEndPoint> parsed = ParseWithZone(address);
    if (!parsed) return std::nullopt;
    static OwnAddresses own;
    return own.Hold(*parsed) ? AddressSpace::Local : SpaceOf(*parsed);
}

}  // namespace Platform
