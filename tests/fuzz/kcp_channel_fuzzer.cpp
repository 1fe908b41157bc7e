/*
 * Feeds a channel well-formed segments cut from the input and checks the packets it joins from
 * them. A running count of bytes sent but not yet delivered links the loop to the subscriber.
 */
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzzer.h"
#include "network/kcp/k_service.h"

using namespace KCPNetwork;
using namespace Platform;

// The input is cut into messages that the protocol accepts, so that all of it reaches the joining of pieces.
void Fuzz(ByteView input) {
    constexpr std::uint32_t conversation = 1;
    KService service;
    service.ConnectChannel("127.0.0.1:9");
    const auto channel = service.GetKChannel();
    channel->HandleConnnect(conversation);

    std::size_t undelivered = 0;
    const auto subscription = channel->ReadCallback.Subscribe([&](MemoryStream& packet) {
        const std::size_t size = packet.Content().size();
        Check(packet.Position() == 0 && size > 0 && size <= AChannel::maxPacketSize, "a packet is in bounds");
        Check(size <= undelivered, "no more is delivered than has arrived");
        undelivered -= size;
    });

    FuzzedDataProvider source(input.data(), input.size());
    // Sequence numbers rise by one without gaps, so no segment waits for an earlier one.
    for (std::uint32_t sequence = 0; source.remaining_bytes() > 0; ++sequence) {
        std::string piece = source.ConsumeRandomLengthString();
        // Zeros fill up the piece, so a few input bytes can make one of up to 70,000.
        if (source.ConsumeBool()) piece.resize(source.ConsumeIntegralInRange(0, 70'000));
        // Counted before the channel gets the piece, as the subscriber may run within HandleRecv
        // and subtracts from it.
        undelivered += piece.size();
        Bytes datagram;
        KcpSegment{.conversation = conversation,
                   .fragmentsLeft = source.ConsumeIntegralInRange<std::uint8_t>(0, 2),
                   .sequence = sequence,
                   .data = AsBytes(piece)}
            .AppendTo(datagram);
        channel->HandleRecv(datagram);
    }
}
