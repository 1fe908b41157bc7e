/*
 * Carries one KCP conversation over the service's UDP socket. `Send` queues packets in `kcp`, and
 * `Update` drives the protocol, whose datagrams leave through `KcpOutput` and `Output`. In the
 * other direction, `HandleRecv` feeds datagrams in, and `TakeMessage` rebuilds packets from the
 * messages that come out and delivers them. Errors met inside `RunProtocol` are held back until
 * the protocol has returned, because a callback may dispose the channel and with it `kcp`.
 */
#include "network/kcp/k_channel.h"

#include <array>
#include <utility>

#include "network/kcp/k_service.h"
#include "network/kcp/kcp_protocal_type.h"
#include "platform/core/log.h"
#include "platform/net/little_endian.h"

using namespace Platform;

namespace KCPNetwork {
namespace {

constexpr Kcp::Tuning tuning{.interval = 10,
                             .fastResend = 1,
                             .minimumTimeout = 30,
                             .sendWindow = 32,
                             .receiveWindow = 512,
                             .mtu = 470};
constexpr std::size_t maxWaitingSegments = 512;
constexpr int networkResetError = 10052;

constexpr std::array<std::uint8_t, 6> disconnectMessage{4, 0, 0, 0, KcpProtocalType::FIN, 0};
constexpr int disconnectMessageCount = 4;

}  // namespace

KChannel::KChannel(std::uint32_t localConn, std::weak_ptr<UdpSocket> serviceSocket, const IPEndPoint& server,
                   KService& service)
    : AChannel(service, ChannelType::Connect),
      socket(std::move(serviceSocket)),
      remoteEndPoint(server),
      m_localConn(localConn),
      memoryStream(service.MemoryStreamManager, maxPacketSize) {
    // The local number serves for both ends at first, so `kcp` exists as soon as the channel does.
    HandleConnnect(localConn);
}

void KChannel::HandleConnnect(std::uint32_t remoteConn) {
    if (IsDisposed()) return;
    m_remoteConn = remoteConn;
    // Replaces any earlier protocol state along with what it had queued. The partial packet
    // belongs to that state and is dropped too, and the new object needs its output set again.
    kcp.emplace(remoteConn, tuning);
    leavBytes.clear();
    SetOutput();
}

void KChannel::SetOutput() {
    if (kcp) kcp->SetOutput([user = m_localConn](ByteView bytes) { KcpOutput(bytes, user); });
}

void KChannel::KcpOutput(ByteView bytes, std::uint32_t user) {
    KService::Output(bytes, user);
}

void KChannel::Send(const MemoryStream& stream) {
    if (!CheckCanSend()) return;
    // 512 waiting segments still pass and 513 do not. The packet is then not queued.
    if (IsBackedUp()) return OnError(ErrorCode::ERR_KcpWaitSendSizeTooLarge);
    const ByteView packet = stream.Remaining();
    if (packet.size() > maxPacketSize) {
        Log::Error("send packet too large: {}", packet.size());
        return OnError(ErrorCode::ERR_SocketCantSend);
    }
    kcp->Send(packet);
}

bool KChannel::IsBackedUp() const {
    return kcp && kcp->WaitingSegments() > maxWaitingSegments;
}

// No callback may run while the protocol is on the stack, where it could send or dispose under its feet.
template <typename Step>
int KChannel::RunProtocol(Step step) {
    int error = ErrorCode::ERR_Success;
    m_insideProtocol = true;
    try {
        step();
    } catch (...) {
        Log::Exception("the KCP protocol", std::current_exception());
        error = ErrorCode::ERR_SocketError;
    }
    m_insideProtocol = false;
    // A failed send outranks an exception from the step. The exchange also clears the flag, so
    // that the next run starts without it.
    return std::exchange(m_outputFailed, false) ? ErrorCode::ERR_SocketCantSend : error;
}

void KChannel::Update() {
    if (!kcp) return;
    if (const int error = RunProtocol([this] { kcp->Update(Now()); })) OnError(error);
}

void KChannel::HandleRecv(ByteView datagram) {
    if (!kcp) return;
    const auto self = KeepAlive();
    kcp->Input(datagram, Now());
    // `kcp` is tested on each round because the read callback may have disposed the channel. An
    // empty message still enters the loop, as the optional holds a size of 0, and `TakeMessage`
    // turns it into an error.
    while (const auto size = kcp ? kcp->PeekSize() : std::nullopt) {
        if (const int error = TakeMessage(*size)) return OnError(error);
    }
}

int KChannel::TakeMessage(std::size_t size) {
    if (size == 0) return networkResetError;
    if (size > maxPacketSize) {
        Log::Error("a KCP message of {} bytes is too long", size);
        return ErrorCode::ERR_SocketError;
    }
    memoryStream.SetPosition(0);
    // The length is set before the buffer is fetched, so that there is room for the message and
    // `Content` covers exactly its bytes.
    memoryStream.SetLength(static_cast<std::int64_t>(size));
    kcp->Receive(memoryStream.GetBuffer());
    const ByteView message = memoryStream.Content();

    // A packet starts with its length, so the length is read from the stored beginning if there is
    // one. Stored bytes number at least two, so the check below can only fail for a fresh message.
    const ByteView packetStart = leavBytes.empty() ? message : leavBytes;
    if (packetStart.size() < sizeof(std::uint16_t)) {
        Log::Error("a KCP message of one byte cannot hold a length, and was dropped");
        return ErrorCode::ERR_Success;
    }
    const std::size_t packetSize = ReadLittleEndian<std::uint16_t>(packetStart);
    // The length counts its own two bytes, and a packet may span messages. If 4 bytes arrive for a
    // packet of 10, they are stored; 6 more complete it, and it is delivered from `leavBytes`.
    if (size != packetSize) {
        leavBytes.insert(leavBytes.end(), message.begin(), message.end());
        if (leavBytes.size() < packetSize) return ErrorCode::ERR_Success;
        // A message may not run past the end of its packet into another one.
        if (leavBytes.size() > packetSize) {
            Log::Error("{} bytes arrived for a KCP packet of {}", leavBytes.size(), packetSize);
            leavBytes.clear();
            return ErrorCode::ERR_SocketError;
        }
        memoryStream.Assign(leavBytes);
        leavBytes.clear();
    }
    OnRead(memoryStream);
    return ErrorCode::ERR_Success;
}

void KChannel::Output(ByteView bytes) {
    if (bytes.empty()) return Log::Error("output 0");
    const auto open = socket.lock();
    // After one failed send, the remaining datagrams of the same protocol run are dropped, so a
    // run reports at most one send error.
    if (!open || m_outputFailed) return;
    try {
        open->SendTo(bytes, remoteEndPoint);
    } catch (...) {
        Log::Exception("KChannel::Output", std::current_exception());
        // Inside the protocol the failure is only noted, and `RunProtocol` returns it. Outside, it
        // can be raised at once.
        m_outputFailed = m_insideProtocol;
        if (!m_insideProtocol) OnError(ErrorCode::ERR_SocketCantSend);
    }
}

void KChannel::Dispose() {
    const auto self = KeepAlive();
    // The goodbye needs `kcp`, the socket and a channel not yet marked disposed, so it comes
    // first. The flag keeps it to one attempt, even when its error callback disposes the channel
    // again.
    if (!std::exchange(m_disposing, true)) Log::Guard("KChannel::Dispose", [this] { SayGoodbye(); });
    MarkDisposed();
    // From here on `Update` and `HandleRecv` return at their first check.
    kcp.reset();
    socket.reset();
}

void KChannel::SayGoodbye() {
    if (socket.expired()) return;
    const int error = RunProtocol([this] {
        // Queues no goodbye once an error is recorded, but still flushes.
        for (int i = 0; Error == ErrorCode::ERR_Success && i < disconnectMessageCount; ++i) {
            kcp->Send(disconnectMessage);
        }
        kcp->Flush(Now());
    });
    // After an error the flush is a last try at what was queued, and its failure is no news.
    if (error && Error == ErrorCode::ERR_Success) OnError(ErrorCode::ERR_SocketCantSend);
}

std::uint32_t KChannel::Now() const {
    // The cast holds because the constructor accepts only a `KService`. The channel may outlive
    // that service, and the time is then 0.
    const auto* const service = static_cast<const KService*>(Service().Get());
    return service ? service->TimeNow() : 0;
}

}  // namespace KCPNetwork
