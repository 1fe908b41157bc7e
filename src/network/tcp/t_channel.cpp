/*
 * Runs a TCP connection as a chain of completions. `OnComplete` posts each one to the main thread,
 * where its handler updates the buffers and starts the next operation. Received bytes pass from
 * `recvBuffer` through the parser into `memoryStream` and on to the read callback. `Send` only
 * queues a prefix and a body in `sendBuffer`; `StartSend` then puts one chunk in flight at a time.
 * An empty `socket` marks a disposed channel, and the steps test for it.
 */
#include "network/tcp/t_channel.h"

#include <utility>

#include "network/tcp/one_thread_synchronization_context.h"
#include "network/tcp/t_service.h"
#include "platform/core/log.h"
#include "platform/net/little_endian.h"

using namespace Platform;

namespace KCPNetwork {
namespace {

// Rethrows a bad range with its three numbers, keeping the original exception nested inside.
template <typename Byte>
std::span<Byte> SocketBuffer(std::span<Byte> array, int offset, int count) {
    try {
        return Slice(array, offset, count);
    } catch (const std::out_of_range&) {
        std::throw_with_nested(std::out_of_range(
            fmt::format("socket set buffer error: {}, {}, {}", array.size(), offset, count)));
    }
}

}  // namespace

TChannel::TChannel(const IPEndPoint& endPoint, TService& service)
    : AChannel(service, ChannelType::Connect),
      memoryStream(service.MemoryStreamManager, maxPacketSize),
      m_packetSizeLength(service.PacketSizeLength),
      parser(m_packetSizeLength, recvBuffer, memoryStream) {
    SetRemoteAddress(endPoint);
    OneThreadSynchronizationContext::Instance();  // or the socket's thread might be the first, and so "main"
    socket.emplace([this](const SocketCompletion& completion) { OnComplete(completion); });
}

void TChannel::Start() {
    // Runs twice in a connection's life: the owner's call connects, and `OnConnectComplete` calls
    // again to receive. The exchange below keeps a further call from starting a second receive.
    if (!isConnected) return ConnectAsync(*RemoteAddress());
    if (!std::exchange(isRecving, true)) StartRecv();
}

void TChannel::ConnectAsync(const IPEndPoint& endPoint) {
    if (!socket || isConnected || std::exchange(m_isConnecting, true)) return;
    // Not possible in the constructor, where no `shared_ptr` owns the channel yet and
    // `weak_from_this` is empty.
    innArgs->channel = outArgs->channel = weak_from_this();
    socket->Connect(endPoint);
}

void TChannel::Send(const MemoryStream& stream) {
    if (m_packetSizeLength != Packet::PacketSizeLength2 && m_packetSizeLength != Packet::PacketSizeLength4) {
        throw std::invalid_argument("packet size must be 2 or 4!");
    }
    const ByteView body = stream.Remaining();
    if (std::ssize(body) > Packet::MaxPacketSize(m_packetSizeLength)) {
        throw std::invalid_argument(fmt::format("send packet too large: {}", body.size()));
    }
    if (!CheckCanSend()) return;

    std::array<std::uint8_t, Packet::PacketSizeLength4> packetSizeCache{};
    // The low bytes come first, so cutting the array to the prefix width leaves the right value:
    // 300 is 2C 01 00 00, of which a 2-byte prefix sends 2C 01.
    WriteLittleEndian(packetSizeCache, 0, static_cast<std::int32_t>(body.size()));
    sendBuffer.Write(packetSizeCache, 0, m_packetSizeLength);
    sendBuffer.Write(body);
}

void TChannel::Dispose() {
    socket.reset();
    MarkDisposed();
}

void TChannel::StartSend() {
    // One send at a time, because its completion consumes from the head of `sendBuffer`. Appending
    // meanwhile is fine, as chunks do not move.
    if (!isConnected || isSending || sendBuffer.Length() == 0) return;
    isSending = true;
    const ByteView head = sendBuffer.Head();
    SendAsync(head, 0, static_cast<int>(head.size()));
}

void TChannel::SendAsync(ByteView array, int offset, int count) {
    const ByteView bytes = SocketBuffer(array, offset, count);
    if (!socket) return;
    // A result that is ready at once is handled here; otherwise it comes through `OnComplete`.
    if (const auto completion = socket->Send(bytes)) OnSendComplete(*completion);
}

void TChannel::StartRecv() {
    const auto room = recvBuffer.Tail();
    RecvAsync(room, 0, static_cast<int>(room.size()));
}

void TChannel::RecvAsync(std::span<std::uint8_t> array, int offset, int count) {
    const auto room = SocketBuffer(array, offset, count);
    if (!socket) return;
    if (const auto completion = socket->Receive(room)) OnRecvComplete(*completion);
}

void TChannel::OnComplete(const SocketCompletion& completion) {
    // Receives use `innArgs` and the rest share `outArgs`, so a receive and a send can be under
    // way together. Sharing works because sending starts only once connecting has completed.
    const auto post = [&](const std::shared_ptr<OperationRecord>& record, auto handler) {
        record->handler = handler;
        record->completion = completion;
        OneThreadSynchronizationContext::Instance().Post(
            [](const std::shared_ptr<void>& state) {
                const auto& posted = *static_cast<const OperationRecord*>(state.get());
                const auto channel = std::static_pointer_cast<TChannel>(posted.channel.lock());
                // The channel may have been released or disposed while the completion was queued,
                // in which case it is dropped.
                if (channel && channel->socket) (channel.get()->*posted.handler)(posted.completion);
            },
            record);
    };
    switch (completion.operation) {
        case SocketOperation::Connect:
            return post(outArgs, &TChannel::OnConnectComplete);
        case SocketOperation::Disconnect:
            return post(outArgs, &TChannel::OnDisconnectComplete);
        case SocketOperation::Receive:
            return post(innArgs, &TChannel::OnRecvComplete);
        case SocketOperation::Send:
            return post(outArgs, &TChannel::OnSendComplete);
        case SocketOperation::None:
            throw std::logic_error("socket error: None");
    }
}

void TChannel::OnConnectComplete(SocketCompletion completion) {
    m_isConnecting = false;
    if (completion.error) return OnError(completion.error);
    isConnected = true;
    OnConnect(ErrorCode::ERR_Success);
    // `isConnected` is now set, so this receives. If a connect callback has disposed the channel,
    // `RecvAsync` finds no socket and returns.
    Start();
}

void TChannel::OnDisconnectComplete(SocketCompletion completion) {
    OnError(completion.error);
}

void TChannel::OnRecvComplete(SocketCompletion completion) {
    // An error or read callback may release the last outside reference while this method still
    // uses the members.
    const auto self = KeepAlive();
    if (!CheckTransfer(completion)) return;
    // The parser sees only committed bytes, so this comes before `DeliverPackets`.
    recvBuffer.Commit(completion.bytesTransferred);
    if (DeliverPackets()) StartRecv();
}

void TChannel::OnSendComplete(SocketCompletion completion) {
    if (!CheckTransfer(completion)) return;
    // Only the bytes that went out are removed, so a partial send resumes at the right place.
    // `isSending` must be cleared before `StartSend`, which otherwise returns at once.
    sendBuffer.Consume(completion.bytesTransferred);
    isSending = false;
    StartSend();
}

bool TChannel::CheckTransfer(const SocketCompletion& completion) {
    // Zero bytes without an error counts as the peer having disconnected.
    if (!completion.error && completion.bytesTransferred > 0) return true;
    OnError(completion.error ? completion.error : ErrorCode::ERR_PeerDisconnect);
    return false;
}

bool TChannel::DeliverPackets() {
    // One receive may complete several packets. The socket is tested again for each, since a read
    // callback may dispose the channel.
    while (socket) {
        try {
            if (!parser.Parse()) return true;
        } catch (const std::exception& error) {
            Log::Error("ip: {} {}", RemoteAddress()->ToString(), error.what());
            OnError(ErrorCode::ERR_SocketError);
            return false;
        }
        // `GetPacket` also frees the parser for the next packet. The callback must read what it
        // needs before replying through `Session::Send` with raw bytes, which overwrites this same
        // stream.
        Log::Guard("a read callback", [this] { OnRead(parser.GetPacket()); });
    }
    return false;
}

}  // namespace KCPNetwork
