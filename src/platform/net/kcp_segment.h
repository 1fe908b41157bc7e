// The unit of KCP on the wire: a 24-byte little-endian header and its data. A datagram holds one or more.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/bytes.h"

namespace Platform {

struct KcpSegment {
    enum class Command : std::uint8_t {
        Data = 81,
        Acknowledgement = 82,
        WindowProbe = 83,
        WindowAnswer = 84
    };

    static constexpr std::size_t headerSize = 24;

    /// Removes the first segment from `datagram`. Nothing when it is cut short or its command is unknown.
    static std::optional<KcpSegment> Take(ByteView& datagram);
    void AppendTo(Bytes& datagram) const;

    std::uint32_t conversation = 0;
    Command command = Command::Data;
    /// How many further segments belong to the same message.
    std::uint8_t fragmentsLeft = 0;
    /// How many more segments the sender has room for.
    std::uint16_t window = 0;
    /// An acknowledgement echoes these two from the segment that it answers.
    std::uint32_t timestamp = 0;
    std::uint32_t sequence = 0;
    /// The sender has received everything before this sequence number.
    std::uint32_t nextExpected = 0;
    ByteView data;
};

}  // namespace Platform
