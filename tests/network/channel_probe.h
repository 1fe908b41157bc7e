// Sends on a channel, and keeps what its callbacks report.
#pragma once

#include <vector>

#include "network/a_channel.h"
#include "platform/net/little_endian.h"

namespace Testing {

/// `size` bytes that start with the low 16 bits of that size; `seed` tells two such packets apart.
inline Platform::Bytes MakePacket(std::size_t size, int seed = 0) {
    Platform::Bytes packet(size);
    for (std::size_t i = 0; i < size; ++i) packet[i] = static_cast<std::uint8_t>(i % 251 + seed);
    Platform::WriteLittleEndian(packet, 0, static_cast<std::uint16_t>(size));
    return packet;
}

inline Platform::Bytes Copy(Platform::ByteView bytes) {
    return {bytes.begin(), bytes.end()};
}

struct ChannelProbe {
    explicit ChannelProbe(std::shared_ptr<KCPNetwork::AChannel> probed) : channel(std::move(probed)) {
        subscriptions.push_back(channel->ConnectCallback.Subscribe([this](auto&, int) { ++connects; }));
        subscriptions.push_back(
            channel->ErrorCallback.Subscribe([this](auto&, int code) { errors.push_back(code); }));
        subscriptions.push_back(channel->ReadCallback.Subscribe(
            [this](auto& stream) { packets.push_back(Copy(stream.Remaining())); }));
    }

    void Send(Platform::ByteView bytes, int position = 0) const {
        Platform::MemoryStream stream;
        stream.Assign(bytes);
        stream.SetPosition(position);
        channel->Send(stream);
    }

    std::shared_ptr<KCPNetwork::AChannel> channel;
    int connects = 0;
    std::vector<int> errors;
    std::vector<Platform::Bytes> packets;
    std::vector<Platform::Subscription> subscriptions;
};

}  // namespace Testing
