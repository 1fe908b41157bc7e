/*
 * Converts between a segment and its bytes on the wire. `Take` cuts one segment off the front of a
 * datagram and moves the view past it, so repeated calls walk through the datagram until one gives
 * nothing. `AppendTo` writes the same layout at the end of a buffer.
 */
#include "platform/net/kcp_segment.h"

#include <array>

#include "platform/net/little_endian.h"

namespace Platform {

std::optional<KcpSegment> KcpSegment::Take(ByteView& datagram) {
    if (datagram.size() < headerSize) return std::nullopt;
    const auto command = static_cast<Command>(datagram[4]);
    const auto length = ReadLittleEndian<std::uint32_t>(datagram, 20);
    if (command < Command::Data || command > Command::WindowAnswer) return std::nullopt;
    // The size is at least 24 here, so the subtraction cannot wrap, whatever length the header
    // claims.
    if (length > datagram.size() - headerSize) return std::nullopt;

    // The data is a view into the datagram's bytes, not a copy, so it holds only as long as they
    // do.
    const KcpSegment segment{.conversation = ReadLittleEndian<std::uint32_t>(datagram, 0),
                             .command = command,
                             .fragmentsLeft = datagram[5],
                             .window = ReadLittleEndian<std::uint16_t>(datagram, 6),
                             .timestamp = ReadLittleEndian<std::uint32_t>(datagram, 8),
                             .sequence = ReadLittleEndian<std::uint32_t>(datagram, 12),
                             .nextExpected = ReadLittleEndian<std::uint32_t>(datagram, 16),
                             .data = datagram.subspan(headerSize, length)};
    datagram = datagram.subspan(headerSize + length);
    return segment;
}

void KcpSegment::AppendTo(Bytes& datagram) const {
    std::array<std::uint8_t, headerSize> header{};
    WriteLittleEndian(header, 0, conversation);
    header[4] = static_cast<std::uint8_t>(command);
    header[5] = fragmentsLeft;
    WriteLittleEndian(header, 6, window);
    WriteLittleEndian(header, 8, timestamp);
    WriteLittleEndian(header, 12, sequence);
    WriteLittleEndian(header, 16, nextExpected);
    WriteLittleEndian(header, 20, static_cast<std::uint32_t>(data.size()));
    datagram.insert(datagram.end(), header.begin(), header.end());
    datagram.insert(datagram.end(), data.begin(), data.end());
}

}  // namespace Platform
