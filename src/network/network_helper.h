// Server addresses from text. No name is looked up; a bad text throws `std::invalid_argument`. Any thread.
#pragma once

#include <string_view>

#include "platform/net/ip_end_point.h"

namespace KCPNetwork::NetworkHelper {

Platform::IPEndPoint ToIPEndPoint(std::string_view host, int port);
/// "host:port", split at the last colon.
Platform::IPEndPoint ToIPEndPoint(std::string_view address);

}  // namespace KCPNetwork::NetworkHelper
