/*
 * Runs two callback loops over one WebSocket: one joins received fragments into a message for the
 * read callback, the other sends queued packets one at a time. Each callback starts the next step.
 * Both loops wait for isConnected, which is true from the start on the accepting side and is
 * otherwise set once connecting succeeds. A close from the peer, an oversized message or Dispose
 * clears it, so no further packet goes out.
 */
#include "network/web_socket/w_channel.h"

#include <utility>

#include "network/web_socket/w_service.h"
#include "platform/core/log.h"

using namespace Platform;

namespace KCPNetwork {

WChannel::WChannel(std::shared_ptr<WebSocket> connection, WService& service, KCPNetwork::ChannelType type)
    : AChannel(service, type),
      webSocket(std::move(connection)),
      isConnected(type == ChannelType::Accept),
      memoryStream(service.MemoryStreamManager, maxPacketSize),
      recvStream(service.MemoryStreamManager, maxPacketSize) {
    if (!webSocket) throw std::invalid_argument("a WebSocket channel needs a connection");
}

WChannel::WChannel(std::shared_ptr<WebSocket> connection, WService& service)
    : WChannel(std::move(connection), service, ChannelType::Connect) {}

WChannel::WChannel(const KCPNetwork::WebSocketContext& context, WService& service)
    : WChannel(context.webSocket, service, ChannelType::Accept) {
    m_context = context;
}

void WChannel::ConnectAsync(const std::string& url) {
    webSocket->Connect(url, [this](const std::string& error) {
        if (!error.empty()) return Fail("connecting", error, ErrorCode::ERR_WebsocketConnectError);
        // Set before Start, since both loops do nothing while it is false. Packets queued in the
        // meantime then go out.
        isConnected = true;
        Start();
    });
}

void WChannel::Start() {
    StartRecv();
    StartSend();
}

void WChannel::Send(const MemoryStream& stream) {
    if (!CheckCanSend()) return;
    const ByteView packet = stream.Content();
    // A copy, so the caller may refill the stream while the packet waits.
    queue.emplace_back(packet.begin(), packet.end());
    StartSend();
}

void WChannel::Dispose() {
    webSocket->Abort();
    isConnected = false;
    MarkDisposed();
}

void WChannel::StartSend() {
    if (!isSending) SendNext();
}

void WChannel::SendNext() {
    isSending = isConnected && !queue.empty();
    if (!isSending) return;
    // Adding to the back of a deque leaves references to its elements valid, so more can be queued
    // while the front packet is being sent. After a failure isSending stays true, so no later
    // packet is tried.
    webSocket->Send(queue.front(), [this](const std::string& error) {
        if (error.empty()) {
            queue.pop_front();
            SendNext();
        } else if (isConnected) {  // otherwise the receiving side tells why the connection has ended
            Fail("sending", error, ErrorCode::ERR_WebsocketSendError);
        }
    });
}

void WChannel::StartRecv() {
    // The connection is tested first, so a call that comes too early leaves the flag unset and a
    // later Start can still begin the loop. A second loop would write into the same buffer.
    if (isConnected && !std::exchange(m_isReceiving, true)) Receive(0);
}

void WChannel::Receive(std::size_t received) {
    webSocket->Receive(recvStream.GetBuffer().subspan(received),
                       [this, received](const std::string& error, const WebSocket::Fragment& fragment) {
                           if (error.empty()) return OnFragment(received + fragment.count, fragment);
                           Fail("receiving", error, ErrorCode::ERR_WebsocketRecvError);
                       });
}

void WChannel::OnFragment(std::size_t received, const WebSocket::Fragment& fragment) {
    if (fragment.isClose) {
        isConnected = false;
        return OnError(ErrorCode::ERR_WebsocketPeerReset);
    }
    // With room left, a first fragment of 1000 bytes leads to Receive(1000), and a last one of 500
    // lands behind it and makes received 1500.
    if (!fragment.endOfMessage && received < recvStream.Capacity()) return Receive(received);
    if (received > maxPacketSize) return RefuseMessage(received);

    // The read callback may let go of the channel, which has to outlive the calls below.
    const auto self = KeepAlive();
    recvStream.SetPosition(0);
    recvStream.SetLength(static_cast<std::int64_t>(received));
    try {
        OnRead(recvStream);
    } catch (...) {
        Log::Exception("a read callback", std::current_exception());
        return OnError(ErrorCode::ERR_WebsocketRecvError);
    }
    Receive(0);
}

void WChannel::RefuseMessage(std::size_t size) {
    // Cleared first, so that no queued packet is started after the close.
    isConnected = false;
    // However the closing goes, the reason is the same.
    webSocket->Close(WebSocket::CloseStatus::MessageTooBig, fmt::format("message too big: {}", size),
                     [this](const std::string&) { OnError(ErrorCode::ERR_WebsocketMessageTooBig); });
}

void WChannel::Fail(std::string_view step, const std::string& error, int code) {
    Log::Error("WebSocket: {} failed: {}", step, error);
    OnError(code);
}

}  // namespace KCPNetwork
