/*
 * Drives one Kcp endpoint through a sequence of steps chosen by the input: raw and plausible
 * datagrams, sends, receives and clock changes. What it sends is checked as it leaves, and what it
 * hands out is checked against the window. A small MTU and small windows let short inputs reach
 * the limits.
 */
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/fuzzer.h"
#include "platform/net/kcp.h"

using namespace Platform;

namespace {

constexpr std::uint32_t conversation = 1;
constexpr Kcp::Tuning tuning{
    .interval = 10, .fastResend = 1, .minimumTimeout = 30, .sendWindow = 4, .receiveWindow = 8, .mtu = 80};
constexpr std::size_t largestInput = 200;

void CheckOutput(ByteView datagram) {
    Check(!datagram.empty() && datagram.size() <= tuning.mtu, "a datagram fits the MTU");
    // Each Take cuts a segment off the front, so the loop ends; a remainder that is no segment
    // fails the check before it is used.
    while (!datagram.empty()) {
        const auto segment = KcpSegment::Take(datagram);
        Check(segment && segment->conversation == conversation, "a datagram is made of whole segments");
        Check(segment->window <= tuning.receiveWindow, "no more than the window is offered");
    }
}

/// Well-formed, and with numbers near to those in use, which raw bytes would seldom hit.
Bytes PlausibleDatagram(FuzzedDataProvider& source, std::uint32_t now) {
    // Negative values wrap: -1 becomes 4,294,967,295, so sequence numbers fall on both sides of
    // zero and `now - small()` can lie in the future.
    const auto small = [&] { return static_cast<std::uint32_t>(source.ConsumeIntegral<std::int8_t>()); };
    const auto data = source.ConsumeBytes<std::uint8_t>(source.ConsumeIntegralInRange(0, 8));
    Bytes datagram;
    KcpSegment{.conversation = conversation,
               .command = static_cast<KcpSegment::Command>(source.ConsumeIntegralInRange(81, 84)),
               .fragmentsLeft = source.ConsumeIntegral<std::uint8_t>(),
               .window = source.ConsumeIntegral<std::uint8_t>(),
               .timestamp = now - small(),
               .sequence = small(),
               .nextExpected = small(),
               .data = data}
        .AppendTo(datagram);
    return datagram;
}

void Receive(Kcp& kcp) {
    const auto size = kcp.PeekSize();
    // At most 8 segments of at most 200 bytes, so 1600.
    Check(size.value_or(0) <= tuning.receiveWindow * largestInput, "no more than a window is kept");
    Bytes message(size.value_or(0));
    // With nothing waiting, the size is empty, and Receive must give an empty result too.
    Check(kcp.Receive(message) == size, "a message is as long as it was said to be");
}

}  // namespace

void Fuzz(ByteView input) {
    // ConsumeEnum picks from zero to kMaxValue, so that must stay equal to the last step.
    enum class Step { RawInput, PlausibleInput, Send, Receive, Tick, Leap, kMaxValue = Leap };
    FuzzedDataProvider source(input.data(), input.size());
    Kcp kcp(conversation, tuning);
    kcp.SetOutput(CheckOutput);
    auto now = source.ConsumeIntegral<std::uint32_t>();
    // Ends because choosing a step takes at least a byte of input.
    while (source.remaining_bytes() > 0) {
        switch (source.ConsumeEnum<Step>()) {
            case Step::RawInput:
                kcp.Input(AsBytes(source.ConsumeRandomLengthString(largestInput)), now);
                break;
            case Step::PlausibleInput:
                kcp.Input(PlausibleDatagram(source, now), now);
                break;
            case Step::Send:
                // Up to 255 zero bytes, which can exceed the MTU of 80 and must then be split.
                kcp.Send(Bytes(source.ConsumeIntegral<std::uint8_t>()));
                break;
            case Step::Receive:
                Receive(kcp);
                break;
            case Step::Tick:
                kcp.Update(now += source.ConsumeIntegral<std::uint8_t>());
                break;
            case Step::Leap:
                // Any 32-bit distance, so the clock can wrap or seem to run backwards.
                kcp.Update(now += source.ConsumeIntegral<std::uint32_t>());
                break;
        }
    }
}
