// The room server's packets: a 12-byte little-endian header, then a body that the proto id names.
#pragma once

#include <cstdint>

namespace KCPNetwork {

/// The offsets of the header's fields.
namespace PacketStruct {
inline constexpr int PackLeng = 0;   ///< unsigned 16: the packet's length, header included
inline constexpr int ServiceId = 2;  ///< unsigned 16
inline constexpr int ProtoId = 4;    ///< unsigned 32
inline constexpr int Code = 8;       ///< 32
}  // namespace PacketStruct

/// Widths in bytes.
namespace TYPE_SIZE {
inline constexpr int PACK_HEAD = 12;
inline constexpr int LONG = 8;
inline constexpr int INT = 4;
inline constexpr int SHORT = 2;
inline constexpr int BYTE = 1;
}  // namespace TYPE_SIZE

/// From the client.
namespace KCP_ProtoId_REQ {
inline constexpr std::uint32_t netHeartBeat = 1498330618;
inline constexpr std::uint32_t netPartyRoomLogin = 2895363572;
inline constexpr std::uint32_t netPartyRoomRelogin = 1061174667;
inline constexpr std::uint32_t netPartyRoomFrameSync = 1054676957;
inline constexpr std::uint32_t netPartyRoomLoadFinish = 1773460702;
inline constexpr std::uint32_t netPartyRoomEnd = 2076892304;
inline constexpr std::uint32_t netPartyRoomDisconnect = 1317395887;
}  // namespace KCP_ProtoId_REQ

/// From the server.
namespace KCP_ProtoId_PUSH {
inline constexpr std::uint32_t netHeartBeat = KCP_ProtoId_REQ::netHeartBeat;
inline constexpr std::uint32_t netPartyRoomLogin = KCP_ProtoId_REQ::netPartyRoomLogin;
inline constexpr std::uint32_t CltPartyRoomFrameSync = 193181025;
inline constexpr std::uint32_t CltPartyRoomEndSync = 2377340386;
inline constexpr std::uint32_t CltPartyRoomTimeout = 323603514;
inline constexpr std::uint32_t CltPartyRoomStart = 795549611;
inline constexpr std::uint32_t netPartyRoomRelogin = KCP_ProtoId_REQ::netPartyRoomRelogin;
inline constexpr std::uint32_t CltPartyRoomHistoryFrame = 2275531308;
}  // namespace KCP_ProtoId_PUSH

}  // namespace KCPNetwork
