/*
 * Alternates between reading a length and reading a body, keeping `state` and `packetSize` between
 * calls so that a packet may arrive in pieces. A finished packet blocks further parsing until
 * `GetPacket` clears `isOK`.
 */
#include "network/tcp/packet_parser.h"

#include <fmt/core.h>

#include "platform/net/little_endian.h"

using namespace Platform;

namespace KCPNetwork {

bool PacketParser::Parse() {
    if (isOK) return true;
    if (state == ParserState::PacketSize) {
        if (buffer.Length() < packetSizeLength) return false;
        packetSize = ReadPrefix();
        state = ParserState::PacketBody;
    }
    if (buffer.Length() < packetSize) return false;

    memoryStream.SetPosition(0);
    memoryStream.SetLength(packetSize);
    buffer.Read(memoryStream.GetBuffer(), 0, packetSize);
    isOK = true;
    state = ParserState::PacketSize;
    return true;
}

MemoryStream& PacketParser::GetPacket() {
    isOK = false;
    return memoryStream;
}

int PacketParser::ReadPrefix() {
    const bool narrow = packetSizeLength == Packet::PacketSizeLength2;
    if (!narrow && packetSizeLength != Packet::PacketSizeLength4) {
        throw std::runtime_error("packet size byte count must be 2 or 4!");
    }
    // The zeroed upper bytes let a 2-byte prefix be read as 32 bits: 05 01 becomes 261.
    std::array<std::uint8_t, Packet::PacketSizeLength4> prefix{};
    buffer.Read(prefix, 0, packetSizeLength);
    const auto size = ReadLittleEndian<std::int32_t>(prefix);
    // A 4-byte prefix with its top bit set reads as negative and fails the lower bound.
    if (size >= Packet::MinPacketSize && size <= Packet::MaxPacketSize(packetSizeLength)) return size;
    throw std::runtime_error(narrow ? fmt::format("recv packet size error:, 可能是外网探测端口: {}", size)
                                    : fmt::format("recv packet size error, 可能是外网探测端口: {}", size));
}

}  // namespace KCPNetwork
