/*
 * Holds the latest channel made, passing it frame updates and disposal.
 */
#include "network/tcp/t_service.h"

#include "network/network_helper.h"
#include "platform/core/log.h"

using namespace Platform;

namespace KCPNetwork {

std::shared_ptr<AChannel> TService::ConnectChannel(const IPEndPoint& endPoint) {
    channel = std::make_shared<TChannel>(endPoint, *this);
    return channel;
}

std::shared_ptr<AChannel> TService::ConnectChannel(const std::string& address) {
    return ConnectChannel(NetworkHelper::ToIPEndPoint(address));
}

void TService::Update() {
    // A send in flight continues from its own completion, so only an idle channel needs starting.
    if (channel && !channel->IsSending()) Log::Guard("TService::Update", [this] { channel->StartSend(); });
}

void TService::Dispose() {
    if (channel) channel->Dispose();
}

}  // namespace KCPNetwork
