// Cuts a received byte stream into packets, each behind a little-endian length that does not count itself.
// One thread to an object.
#pragma once

#include "network/tcp/circular_buffer.h"
#include "platform/net/memory_stream.h"

namespace KCPNetwork {

namespace Packet {

/// The two widths of the length prefix.
inline constexpr int PacketSizeLength2 = 2;
inline constexpr int PacketSizeLength4 = 4;
inline constexpr int MinPacketSize = 2;
/// Where game protocols keep these two in a body.
inline constexpr int OpcodeIndex = 0;
inline constexpr int MessageIndex = 2;

/// The longest body behind a prefix of that width.
constexpr int MaxPacketSize(int packetSizeLength) {
    return packetSizeLength == PacketSizeLength2 ? 65535 : 65535 * 16;
}

}  // namespace Packet

enum class ParserState { PacketSize = 0, PacketBody = 1 };

class PacketParser {
public:
    /// `received` and `target` must outlive the parser.
    PacketParser(int prefixWidth, CircularBuffer& received, Platform::MemoryStream& target)
        : buffer(received), memoryStream(target), packetSizeLength(prefixWidth) {}

    /// True when a packet is waiting for `GetPacket`. Throws `std::runtime_error` for a length out of
    /// bounds, after which the rest of the stream means nothing, and for a prefix width other than 2 or 4.
    bool Parse();
    /// The target stream, with the body alone in it and its position at 0.
    Platform::MemoryStream& GetPacket();

private:
    int ReadPrefix();

    CircularBuffer& buffer;
    int packetSize = 0;
    ParserState state = ParserState::PacketSize;
    Platform::MemoryStream& memoryStream;
    bool isOK = false;
    int packetSizeLength;
};

}  // namespace KCPNetwork
