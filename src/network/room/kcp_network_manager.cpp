/*
 * Ties a service, a session and the room requests together. `InitService` makes the service,
 * `Connect` opens a channel on it and wraps that in a session, and `Update` drives the service.
 * The requests share one buffer: `CommonSend` sizes it and writes the header, the login methods
 * append their fields in order, and `SendRequest` rewinds and sends it.
 */
#include "network/room/kcp_network_manager.h"

#include <array>
#include <utility>

#include "network/kcp/k_service.h"
#include "network/room/room_protocol.h"
#include "platform/engine/component_registry.h"
#include "platform/net/little_endian.h"

using namespace Platform;

namespace KCPNetwork {
namespace {

// Initialised for its side effect, which makes the component known by its name.
const bool registered = RegisterComponent<KCPNetworkManager>("KCPNetworkManager");

constexpr std::uint16_t roomServiceId = 26;
constexpr std::uint32_t requestCode = 111;

// The type of `value` sets the width: 26 as a `uint16_t` becomes the bytes 26 and 0, while an
// `int` would take four.
template <std::integral T>
void Append(MemoryStream& stream, T value) {
    std::array<std::uint8_t, sizeof value> bytes{};
    WriteLittleEndian(bytes, 0, value);
    stream.Write(bytes);
}

}  // namespace

void KCPNetworkManager::Update() {
    // A copy, as a callback may make a new service.
    if (const auto service = m_service) service->Update();
}

void KCPNetworkManager::InitService(NetworkProtocol protocol, int /*packetSize*/) {
    if (protocol == NetworkProtocol::KCP) m_service = std::make_shared<KService>();
}

void KCPNetworkManager::Connect(const std::string& address) {
    // If `ConnectChannel` throws, `m_session` still holds the old session.
    StartSession(RequireService().ConnectChannel(address));
}

void KCPNetworkManager::Connect(const IPEndPoint& endPoint) {
    StartSession(RequireService().ConnectChannel(endPoint));
}

AService& KCPNetworkManager::RequireService() const {
    if (!m_service) throw std::logic_error("Connect needs a service: call InitService first");
    return *m_service;
}

void KCPNetworkManager::StartSession(std::shared_ptr<AChannel> channel) {
    // Stored before `Start`, so that code reached from there already finds the new session.
    m_session = std::make_shared<KCPNetwork::Session>(std::move(channel));
    m_session->Start();
}

void KCPNetworkManager::Dispose() {
    if (m_session) m_session->Dispose();
}

template <typename Packet>
void KCPNetworkManager::SendThroughSession(const Packet& packet) {
    if (!m_session) return Log::Error("a packet was not sent: there is no session");
    m_session->Send(packet);
}

void KCPNetworkManager::Send(const MemoryStream& stream) {
    SendThroughSession(stream);
}

void KCPNetworkManager::Send(std::uint16_t opcode) {
    Log::Info("send message：{}", opcode);
    SendThroughSession(opcode);
}

void KCPNetworkManager::Send(ByteView bytes) {
    Log::Info("send message：Platform::ByteView");  // the type only: the bytes may hold a token
    SendThroughSession(bytes);
}

void KCPNetworkManager::SendHeartBeat() {
    SendHeaderOnly(KCP_ProtoId_REQ::netHeartBeat);
}

void KCPNetworkManager::SendReadyGame() {
    Log::Warning("$$$$$$$$$$$$$$$$$$$$$$$发送   加载完成");
    SendHeaderOnly(KCP_ProtoId_REQ::netPartyRoomLoadFinish);
}

void KCPNetworkManager::SentDisconnect() {
    SendHeaderOnly(KCP_ProtoId_REQ::netPartyRoomDisconnect);
}

void KCPNetworkManager::SendLogin(std::int64_t userid, std::uint16_t roomid, std::string_view tokens) {
    BeginLogin(KCP_ProtoId_REQ::netPartyRoomLogin, userid, roomid, tokens, 0);
    SendRequest();
}

void KCPNetworkManager::SendReLogin(std::int64_t userid, std::uint16_t roomid, std::string_view tokens,
                                    std::int32_t inputtick) {
    // The size of the tick is passed ahead, because the header with the total length is written
    // before the tick is appended.
    BeginLogin(KCP_ProtoId_REQ::netPartyRoomRelogin, userid, roomid, tokens, TYPE_SIZE::INT);
    Append(memoryStream, inputtick);
    SendRequest();
}

// Writes a header of 2 + 2 + 4 + 4 = 12 bytes, which `totalLength` includes. It starts at the
// stream's position, which `SendRequest` has set back to 0 after the previous request.
void KCPNetworkManager::CommonSend(MemoryStream& stream, std::uint16_t totalLength, std::uint32_t protoId) {
    // Sets the exact size, so that the end of a longer earlier request is not sent along.
    stream.SetLength(totalLength);
    Append(stream, totalLength);
    Append(stream, roomServiceId);
    Append(stream, protoId);
    Append(stream, requestCode);
}

void KCPNetworkManager::BeginLogin(std::uint32_t protoId, std::int64_t userid, std::uint16_t roomid,
                                   std::string_view tokens, std::size_t trailerSize) {
    // A token of 10 bytes gives 12 + 8 + 2 + 2 + 10 = 34 bytes, and 38 with the tick of a relogin.
    const std::size_t totalLength =
        TYPE_SIZE::PACK_HEAD + TYPE_SIZE::LONG + 2 * TYPE_SIZE::SHORT + tokens.size() + trailerSize;
    // Tested before the length is narrowed to 16 bits and before the shared buffer is touched, so
    // a refused token leaves the buffer as it was.
    if (totalLength > AChannel::maxPacketSize) {
        throw std::invalid_argument(fmt::format("a token of {} bytes does not fit a packet", tokens.size()));
    }
    CommonSend(memoryStream, static_cast<std::uint16_t>(totalLength), protoId);
    Append(memoryStream, userid);
    Append(memoryStream, roomid);
    Append(memoryStream, static_cast<std::uint16_t>(tokens.size()));
    memoryStream.Write(AsBytes(tokens));
}

void KCPNetworkManager::SendHeaderOnly(std::uint32_t protoId) {
    // The header is the whole packet here, so its own size is the total length.
    CommonSend(memoryStream, TYPE_SIZE::PACK_HEAD, protoId);
    SendRequest();
}

void KCPNetworkManager::SendRequest() {
    // Writing has left the position at the end, and a channel sends from the position onwards, so
    // without this there would be nothing to send.
    memoryStream.SetPosition(0);
    Send(memoryStream);
}

}  // namespace KCPNetwork
