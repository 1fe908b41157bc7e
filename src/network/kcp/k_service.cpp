/*
 * Runs one UDP socket for the KCP channels made here. Each `Update` sets the clock, hands the
 * waiting datagrams to the newest channel and then lets that channel send what is due. The static
 * `Output` works the other way: it finds the service through `current` and the channel through its
 * conversation id.
 */
#include "network/kcp/k_service.h"

#include <limits>
#include <stdexcept>

#include "network/network_helper.h"
#include "network/random_helper.h"
#include "network/time_helper.h"
#include "platform/core/log.h"

using namespace Platform;

namespace KCPNetwork {
namespace {

constexpr int lowestConversationId = 1000;
// Lets a frame end under a flood, or when the socket fails again and again.
constexpr int maxDatagramsPerFrame = 4096;

KService* current = nullptr;

}  // namespace

KService::KService() : m_startTime(TimeHelper::ClientNow()) {
    current = this;
}

KService::~KService() {
    // A newer service may have taken over `current`, and the old one must not clear it.
    if (current == this) current = nullptr;
}

KService* KService::Instance() {
    return current;
}

std::shared_ptr<AChannel> KService::ConnectChannel(const IPEndPoint& endPoint) {
    if (!socket) throw std::logic_error("a disposed KCP service cannot connect");
    // Forgets destroyed channels, so that reconnecting does not grow the map and their ids can be
    // drawn again.
    std::erase_if(m_channelsById, [](const auto& entry) { return entry.second.expired(); });
    std::uint32_t id = 0;
    do {
        // The upper bound is exclusive, so an id lies between 1000 and 2147483646.
        id = RandomHelper::RandomNumber(lowestConversationId, std::numeric_limits<int>::max());
    } while (m_channelsById.contains(id));

    // This drops the service's hold on the previous channel without disposing it. The map still
    // finds that one for as long as another owner keeps it.
    channel = std::make_shared<KChannel>(id, socket, endPoint, *this);
    m_channelsById[id] = channel;
    return channel;
}

std::shared_ptr<AChannel> KService::ConnectChannel(const std::string& address) {
    return ConnectChannel(NetworkHelper::ToIPEndPoint(address));
}

void KService::Update() {
    if (!current || !HasLiveChannel()) return;
    m_timeNow = static_cast<std::uint32_t>(TimeHelper::ClientNow() - m_startTime);
    Recv();
    channel->Update();
}

void KService::Recv() {
    bool waiting = true;
    // Handling a datagram may dispose the channel or the service, so both are tested again before
    // the next one.
    for (int count = 0; waiting && count < maxDatagramsPerFrame && HasLiveChannel(); ++count) {
        Log::Guard("KService::Recv", [&] { waiting = ReceiveDatagram(); });
    }
}

bool KService::ReceiveDatagram() {
    const auto size = socket->ReceiveFrom(cache, ipEndPoint);
    if (!size) return false;
    // An empty or foreign datagram is dropped but still counts as received, since others may wait
    // behind it.
    if (*size > 0 && ipEndPoint == channel->RemoteEndPoint()) channel->HandleRecv({cache.data(), *size});
    return true;
}

void KService::Output(ByteView bytes, std::uint32_t user) {
    if (!current) return;
    const auto entry = current->m_channelsById.find(user);
    const auto sender = entry == current->m_channelsById.end() ? nullptr : entry->second.lock();
    if (!sender) return Log::Error("not found kchannel, {}", user);
    sender->Output(bytes);
}

void KService::Dispose() {
    // The channel goes first, because its disconnect message needs the socket, which it holds only
    // weakly.
    if (channel) channel->Dispose();
    socket.reset();
    if (current == this) current = nullptr;
}

}  // namespace KCPNetwork
