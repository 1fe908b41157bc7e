/*
 * Forwards a channel's events to the scene's network manager. The constructor subscribes to
 * connect, error and read; a packet then goes through `Run` to the dispatcher, while an error goes
 * to the manager's callback and ends in `Dispose`. The manager is looked up on every event, so an
 * absent one costs that event and not the session.
 */
#include "network/room/session.h"

#include <utility>

#include "network/room/kcp_network_manager.h"
#include "platform/core/log.h"
#include "platform/net/little_endian.h"

using namespace Platform;

namespace KCPNetwork {
namespace {

/// Through a copy, which lives on if the callback replaces itself.
void Call(const std::function<void(int)>& callback, int code) {
    if (const auto copy = callback) copy(code);
}

}  // namespace

Session::Session(std::shared_ptr<AChannel> sessionChannel) : channel(std::move(sessionChannel)) {
    // `channel` is const, so this one check lets every other method use it untested.
    if (!channel) throw std::invalid_argument("a session needs a channel");
    m_subscriptions = {channel->ConnectCallback.Subscribe([this](AChannel&, int code) { OnConnect(code); }),
                       channel->ErrorCallback.Subscribe([this](AChannel&, int code) { OnError(code); }),
                       channel->ReadCallback.Subscribe([this](MemoryStream& stream) { OnRead(stream); })};
}

Handle<KCPNetworkManager> Session::Network() {
    return KCPNetworkManager::Instance();
}

void Session::Send(std::uint16_t opcode) {
    std::array<std::uint8_t, sizeof opcode> opcodeBytes{};
    WriteLittleEndian(opcodeBytes, 0, opcode);
    Send(opcodeBytes);
}

void Session::Send(ByteView bytes) {
    Stream().Assign(bytes);
    Send(Stream());
}

void Session::Run(MemoryStream& stream) {
    // Keeps the session alive should the dispatcher drop the last outside reference. For a session
    // that no `shared_ptr` owns, this is null and does not throw.
    const auto self = weak_from_this().lock();
    const auto manager = Network();
    // A copy, as the dispatcher may install its successor.
    const auto dispatcher = manager ? manager->MessageDispatcher : nullptr;
    if (!dispatcher) return Log::Error("a packet was dropped: there is no message dispatcher");
    stream.SetPosition(0);
    dispatcher->Dispatch(*this, stream.Content());
}

void Session::Dispose() {
    if (channel->IsDisposed()) return;
    if (Error() != ErrorCode::ERR_Success) {
        Log::Error("session dispose: ErrorCode: {}, please see ErrorCode!", Error());
    }
    channel->Dispose();
}

void Session::OnConnect(int code) {
    if (const auto manager = Network()) Call(manager->OnConnect, ErrorCode::ERR_Success);
    Log::Info("OnConnect{}", code);
}

void Session::OnError(int code) {
    // `Dispose` below still needs the session after the callback, which may have released it.
    const auto self = weak_from_this().lock();
    if (const auto manager = Network()) Call(manager->OnError, code);
    Log::Error("OnError:{}", code);
    Dispose();
}

}  // namespace KCPNetwork
