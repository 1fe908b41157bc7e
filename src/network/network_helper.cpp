/*
 * Turns text into an endpoint in two steps: the one-argument form splits off the port, and the
 * other checks its range and parses the host.
 */
#include "network/network_helper.h"

#include <fmt/core.h>

#include <stdexcept>
#include <utility>

#include "platform/core/text.h"

using namespace Platform;

namespace KCPNetwork::NetworkHelper {

IPEndPoint ToIPEndPoint(std::string_view host, int port) {
    // The range is tested before the cast, which would turn 65537 into port 1.
    if (!std::in_range<std::uint16_t>(port)) throw std::invalid_argument(fmt::format("{} is no port", port));
    const auto endPoint = IPEndPoint::Parse(host, static_cast<std::uint16_t>(port));
    if (!endPoint) throw std::invalid_argument(fmt::format("\"{}\" is no numeric IP address", host));
    return *endPoint;
}

IPEndPoint ToIPEndPoint(std::string_view address) {
    const std::size_t colon = address.rfind(':');
    const auto port =
        colon == std::string_view::npos ? std::nullopt : ParseInteger<int>(address.substr(colon + 1));
    if (!port) throw std::invalid_argument(fmt::format("\"{}\" is not of the form host:port", address));
    // `colon` is a real position here, because without one `port` is empty and the line above has
    // thrown.
    return ToIPEndPoint(address.substr(0, colon), *port);
}

}  // namespace KCPNetwork::NetworkHelper
