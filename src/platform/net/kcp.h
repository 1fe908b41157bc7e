// One end of a KCP conversation: reliable, ordered messages over datagrams that may be lost, repeated or
// reordered. It always runs in no-delay mode, without congestion control. It has no socket and no clock:
// its owner feeds it datagrams and the time, in milliseconds that may wrap. One thread to an object.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/net/kcp_segment.h"

namespace Platform {

/// Any bytes are safe as input: it keeps at most a receive window of them. Buffers are reused, so steady
/// traffic allocates nothing.
class Kcp {
public:
    struct Tuning {
        /// Milliseconds between the flushes of `Update`.
        std::uint32_t interval;
        /// A segment is resent at once when this many datagrams have acknowledged later ones; 0 for never.
        std::uint32_t fastResend;
        std::uint32_t minimumTimeout;
        /// Both in segments. A message arrives only if all its segments fit the receiver's window.
        std::uint16_t sendWindow;
        std::uint16_t receiveWindow;
        /// The largest datagram to send. Larger ones are accepted.
        std::size_t mtu;
    };

    /// Sends one datagram. It must not call back into this object.
    using Output = std::function<void(ByteView datagram)>;

    static constexpr std::size_t maxFragments = 255;

    /// Throws `std::invalid_argument` when the MTU leaves no room for data.
    Kcp(std::uint32_t conversation, const Tuning& tuning);

    void SetOutput(Output output) { m_output = std::move(output); }

    /// Queues a message for the next flush. Throws `std::length_error` beyond `maxFragments` segments.
    void Send(ByteView message);
    /// Segments that are queued, or sent and not yet acknowledged.
    std::size_t WaitingSegments() const { return m_outgoing.size(); }

    /// Ignores the rest of the datagram from the first segment that is malformed or not of this conversation.
    void Input(ByteView datagram, std::uint32_t now);
    /// The size of the next message; nothing until all of it has arrived.
    std::optional<std::size_t> PeekSize() const;
    /// Takes the next message and gives its size. Nothing, and no change, when there is none or it does not
    /// fit.
    std::optional<std::size_t> Receive(std::span<std::uint8_t> buffer);

    /// Flushes, the first time and then whenever the interval has passed.
    void Update(std::uint32_t now);
    /// Outputs all that is due: acknowledgements, window probes and answers, new and overdue segments.
    void Flush(std::uint32_t now);

private:
    struct Fragment {
        std::uint32_t sequence;
        std::uint8_t fragmentsLeft;
        Bytes data;
    };
    struct Outgoing : Fragment {
        bool sent = false;
        std::uint32_t sentAt = 0;
        std::uint32_t timeout = 0;
        std::uint32_t timesSkipped = 0;
    };
    struct Receipt {
        std::uint32_t sequence;
        std::uint32_t timestamp;
    };
    struct RoundTrip {
        std::uint32_t smoothed;
        std::uint32_t variation;
    };

    std::size_t FragmentSize() const { return m_tuning.mtu - KcpSegment::headerSize; }
    std::uint16_t FreeWindow() const;
    std::uint32_t Timeout() const;
    Bytes Store(ByteView data);

    void Accept(const KcpSegment& segment);
    void ReleaseBefore(std::uint32_t sequence);
    void Release(std::uint32_t sequence);
    void MeasureRoundTrip(std::uint32_t sample);
    void CountSkips(const Receipt& newest);

    void FlushWindowSignals(std::uint32_t now);
    void FlushData(std::uint32_t now);
    bool ScheduleIfDue(Outgoing& segment, std::uint32_t now) const;
    void Emit(KcpSegment segment);
    void OutputDatagram();

    std::uint32_t m_conversation;
    Tuning m_tuning;
    Output m_output;
    Bytes m_datagram;
    std::vector<Bytes> m_spareBuffers;
    std::optional<std::uint32_t> m_flushedAt;

    // In sequence order; those that were sent come first.
    std::vector<Outgoing> m_outgoing;
    std::uint32_t m_nextToQueue = 0;
    std::uint16_t m_peerWindow;
    std::optional<RoundTrip> m_roundTrip;
    std::uint32_t m_probeTimerStart = 0;
    // 0 while the peer's window is open.
    std::uint32_t m_probeDelay = 0;

    // In sequence order; the first `m_readable` have no gap before them.
    std::vector<Fragment> m_incoming;
    std::size_t m_readable = 0;
    std::uint32_t m_nextExpected = 0;
    std::vector<Receipt> m_receiptsOwed;
    bool m_windowAnswerOwed = false;
};

}  // namespace Platform
