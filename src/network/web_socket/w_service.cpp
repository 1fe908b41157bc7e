/*
 * Opens a WebSocket channel by URL and refuses an IP endpoint.
 */
#include "network/web_socket/w_service.h"

using namespace Platform;

namespace KCPNetwork {

std::shared_ptr<AChannel> WService::ConnectChannel(const IPEndPoint& /*endPoint*/) {
    throw NotImplementedError("a WebSocket connects to a URL, not to an IP endpoint");
}

std::shared_ptr<AChannel> WService::ConnectChannel(const std::string& address) {
    // Lets go of an earlier channel, which lives on only while someone else holds it.
    channel = std::make_shared<WChannel>(std::make_shared<WebSocket>(), *this);
    channel->ConnectAsync(address);
    return channel;
}

}  // namespace KCPNetwork
