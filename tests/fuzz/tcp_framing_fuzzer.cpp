/*
 * Cuts a byte stream into packets twice, once in pieces of a chosen size and once whole, and
 * compares the results. Every packet gets its length prefix back, so the output can be held
 * against the stream itself.
 */
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzzer.h"
#include "network/tcp/packet_parser.h"
#include "platform/net/little_endian.h"

using namespace KCPNetwork;
using namespace Platform;

namespace {

/// The packets of `stream` when it arrives `step` bytes at a time, each behind its length again.
Bytes Reframe(ByteView stream, int prefixWidth, std::size_t step) {
    CircularBuffer received;
    MemoryStream target;
    PacketParser parser(prefixWidth, received, target);
    Bytes framed;
    // Packets parsed before an error stay in the result, so both ways of cutting must also agree
    // on how far they get.
    try {
        for (std::size_t at = 0; at < stream.size(); at += step) {
            // The last piece may be shorter: ten bytes in steps of four arrive as 4, 4 and 2.
            received.Write(stream.subspan(at, std::min(step, stream.size() - at)));
            // One piece can complete several packets, so the parser is drained before more is
            // written.
            while (parser.Parse()) {
                const ByteView packet = parser.GetPacket().Remaining();
                const auto size = static_cast<std::int32_t>(packet.size());
                Check(size >= Packet::MinPacketSize && size <= Packet::MaxPacketSize(prefixWidth),
                      "a packet is in bounds");
                std::array<std::uint8_t, sizeof(size)> prefix{};
                WriteLittleEndian(prefix, 0, size);
                // Little-endian puts the low bytes first, so the first two are enough for a narrow
                // prefix.
                framed.insert(framed.end(), prefix.begin(), prefix.begin() + prefixWidth);
                framed.insert(framed.end(), packet.begin(), packet.end());
            }
        }
    } catch (const std::runtime_error&) {
    }
    return framed;
}

}  // namespace

void Fuzz(ByteView input) {
    FuzzedDataProvider source(input.data(), input.size());
    const int prefixWidth = source.PickValueInArray({Packet::PacketSizeLength2, Packet::PacketSizeLength4});
    const auto step = source.ConsumeIntegralInRange<std::size_t>(1, 2 * CircularBuffer::ChunkSize);
    // Repeated, so that a short input can cross the buffer's chunks.
    const int repeats = source.ConsumeIntegralInRange(1, 8);
    const auto part = source.ConsumeRemainingBytes<std::uint8_t>();
    Bytes stream;
    for (int i = 0; i < repeats; ++i) stream.insert(stream.end(), part.begin(), part.end());

    const Bytes framed = Reframe(stream, prefixWidth, step);
    // A prefix is enough, as an unfinished last packet or an error leaves the rest out.
    Check(AsText(stream).starts_with(AsText(framed)), "the packets are the stream's own bytes, in order");
    // An empty stream makes the step zero, but then the loop is not entered.
    Check(framed == Reframe(stream, prefixWidth, stream.size()), "it does not matter how the stream is cut");
}
