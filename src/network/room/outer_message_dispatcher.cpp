/*
 * Decodes the four header fields and lets them go, touching neither the session nor the body.
 */
#include "network/room/outer_message_dispatcher.h"

#include "network/room/room_protocol.h"
#include "platform/net/little_endian.h"

using namespace Platform;

namespace KCPNetwork {

void OuterMessageDispatcher::Dispatch(Session& /*session*/, ByteView buffer) {
    // The last field ends at 8 + 4 = 12, so this one check covers all four reads.
    if (buffer.size() < TYPE_SIZE::PACK_HEAD) return;
    [[maybe_unused]] const auto length = ReadLittleEndian<std::uint16_t>(buffer, PacketStruct::PackLeng);
    [[maybe_unused]] const auto serviceId = ReadLittleEndian<std::uint16_t>(buffer, PacketStruct::ServiceId);
    [[maybe_unused]] const auto protoId = ReadLittleEndian<std::uint32_t>(buffer, PacketStruct::ProtoId);
    [[maybe_unused]] const auto code = ReadLittleEndian<std::int32_t>(buffer, PacketStruct::Code);
}

}  // namespace KCPNetwork
