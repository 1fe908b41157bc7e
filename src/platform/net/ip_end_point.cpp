#include "platform/net/ip_end_point.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <fmt/core.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

#include <cstring>
#include <stdexcept>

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

std::vector<IPEndPoint> LookUpHostAt(const IPEndPoint& nameServer, const std::string& host,
                                     std::uint16_t port) {
    if (const auto numeric = IPEndPoint::Parse(host, port)) return {*numeric};
    if (nameServer.isV6) throw std::invalid_argument(nameServer.ToString() + ": not an IPv4 name server");

    // A state of its own, so that neither the thread's nor the process's resolver is changed.
    struct __res_state state {};
    if (res_ninit(&state) != 0) throw std::runtime_error(host + ": the resolver cannot start");
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(nameServer.port);
    std::memcpy(&server.sin_addr, nameServer.address.data(), sizeof server.sin_addr);
    state.nsaddr_list[0] = server;
    state.nscount = 1;

    std::array<unsigned char, NS_MAXMSG> answer{};
    const int size = res_nquery(&state, host.c_str(), ns_c_in, ns_t_a, answer.data(), answer.size());
    const int error = state.res_h_errno;
    res_nclose(&state);
    if (size < 0) throw std::runtime_error(fmt::format("{}: {}", host, hstrerror(error)));

    ns_msg message{};
    if (ns_initparse(answer.data(), size, &message) != 0)
        throw std::runtime_error(host + ": a damaged answer");
    std::vector<IPEndPoint> found;
    for (int i = 0; i < ns_msg_count(message, ns_s_an); ++i) {
        ns_rr record{};
        if (ns_parserr(&message, ns_s_an, i, &record) != 0)
            throw std::runtime_error(host + ": a damaged answer");
        if (ns_rr_type(record) != ns_t_a || ns_rr_rdlen(record) != 4) continue;
        IPEndPoint& address = found.emplace_back(IPEndPoint{.port = port});
        std::memcpy(address.address.data(), ns_rr_rdata(record), 4);
    }
    if (found.empty()) throw std::runtime_error(host + ": no IPv4 address");
    return found;
}

}  // namespace Platform
