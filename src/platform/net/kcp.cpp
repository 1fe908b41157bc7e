/*
 * Queued messages become numbered segments in `m_outgoing`, which a flush packs into datagrams and
 * which stay there until the peer acknowledges them. `Input` sorts arriving data into `m_incoming`
 * and only notes what is owed in reply; the replies leave with the next flush. `Receive` then
 * hands over whole messages from the gapless front. Both queues draw their buffers from one spare
 * list, and the free receive window goes out with every segment, so slow reading holds the peer
 * back.
 */
#include "platform/net/kcp.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Platform {
namespace {

using Command = KcpSegment::Command;

constexpr std::uint32_t initialTimeout = 200;
constexpr std::uint32_t maximumTimeout = 60'000;
constexpr std::uint32_t firstProbeDelay = 1'000;

/// For sequence numbers and times, which wrap.
bool IsBefore(std::uint32_t first, std::uint32_t second) {
    // The signed difference is right across the wrap while the two are less than 2^31 apart:
    // 0xFFFFFFFF is before 2, as the difference is -3.
    return static_cast<std::int32_t>(first - second) < 0;
}

/// A clock that was set back counts as a long wait, so it causes a resend and never a stall.
bool HasElapsed(std::uint32_t duration, std::uint32_t start, std::uint32_t now) {
    return now - start >= duration;
}

std::uint32_t GrowByHalf(std::uint32_t delay) {
    return std::min(delay + delay / 2, maximumTimeout);
}

/// The first segment of an ordered list that is not before `sequence`.
template <typename Segments>
auto FindPlace(Segments& segments, std::uint32_t sequence) {
    return std::ranges::find_if(segments,
                                [&](const auto& segment) { return !IsBefore(segment.sequence, sequence); });
}

template <typename Segments, typename Iterator>
void Recycle(Segments& segments, Iterator first, Iterator last, std::vector<Bytes>& spareBuffers) {
    for (auto segment = first; segment != last; ++segment) spareBuffers.push_back(std::move(segment->data));
    segments.erase(first, last);
}

}  // namespace

Kcp::Kcp(std::uint32_t conversation, const Tuning& tuning)
    : m_conversation(conversation), m_tuning(tuning), m_peerWindow(tuning.sendWindow) {
    // At or below this limit `FragmentSize` would be 0 or wrap, and `Send` divides by it.
    if (tuning.mtu <= KcpSegment::headerSize) throw std::invalid_argument("the MTU leaves no room for data");
    m_datagram.reserve(tuning.mtu);
}

void Kcp::Send(ByteView message) {
    if (message.size() > maxFragments * FragmentSize()) {
        throw std::length_error(fmt::format("{} bytes are too many for a KCP message", message.size()));
    }
    // The body runs at least once, so an empty message still takes one segment. With an MTU of
    // 1,400 a piece holds 1,376 bytes: 3,000 bytes become 1,376, 1,376 and 248, with 2, 1 and 0
    // segments left.
    do {
        const ByteView piece = message.first(std::min(message.size(), FragmentSize()));
        message = message.subspan(piece.size());
        const auto left = static_cast<std::uint8_t>((message.size() + FragmentSize() - 1) / FragmentSize());
        m_outgoing.push_back({{m_nextToQueue++, left, Store(piece)}});
    } while (!message.empty());
}

void Kcp::Input(ByteView datagram, std::uint32_t now) {
    std::optional<Receipt> newest;
    while (const auto segment = KcpSegment::Take(datagram)) {
        if (segment->conversation != m_conversation) break;
        // Segments of every command carry the window and the cumulative acknowledgement, so a
        // window answer needs no branch below.
        m_peerWindow = segment->window;
        ReleaseBefore(segment->nextExpected);

        if (segment->command == Command::Data) {
            Accept(*segment);
        } else if (segment->command == Command::WindowProbe) {
            m_windowAnswerOwed = true;
        } else if (segment->command == Command::Acknowledgement) {
            Release(segment->sequence);
            MeasureRoundTrip(now - segment->timestamp);
            if (!newest || IsBefore(newest->sequence, segment->sequence)) {
                newest = {segment->sequence, segment->timestamp};
            }
        }
    }
    // Done once after the loop, so five acknowledgements in one datagram add one skip to an older
    // segment, not five.
    if (newest) CountSkips(*newest);
}

std::optional<std::size_t> Kcp::PeekSize() const {
    std::size_t size = 0;
    for (const Fragment& fragment : std::span(m_incoming).first(m_readable)) {
        size += fragment.data.size();
        if (fragment.fragmentsLeft == 0) return size;
    }
    return std::nullopt;
}

std::optional<std::size_t> Kcp::Receive(std::span<std::uint8_t> buffer) {
    const auto size = PeekSize();
    if (!size || *size > buffer.size()) return std::nullopt;
    // A peer that was told of a full window waits for word that it has opened.
    if (FreeWindow() == 0) m_windowAnswerOwed = true;

    // `PeekSize` has found a last fragment among the readable ones, so this search ends there and
    // never reaches fragments behind a gap.
    const auto end = std::ranges::find(m_incoming, 0, &Fragment::fragmentsLeft) + 1;
    auto target = buffer.begin();
    for (const Fragment& fragment : std::span(m_incoming.begin(), end)) {
        target = std::ranges::copy(fragment.data, target).out;
        --m_readable;
    }
    Recycle(m_incoming, m_incoming.begin(), end, m_spareBuffers);
    return size;
}

void Kcp::Update(std::uint32_t now) {
    if (!m_flushedAt || HasElapsed(m_tuning.interval, *m_flushedAt, now)) Flush(now);
}

void Kcp::Flush(std::uint32_t now) {
    m_flushedAt = now;
    m_datagram.clear();
    for (const Receipt& receipt : m_receiptsOwed) {
        Emit({.command = Command::Acknowledgement,
              .timestamp = receipt.timestamp,
              .sequence = receipt.sequence});
    }
    m_receiptsOwed.clear();
    FlushWindowSignals(now);
    FlushData(now);
    OutputDatagram();
}

// Fragments behind a gap are not deducted, since they already lie within the window on offer.
// `Accept` keeps `m_readable` from passing the receive window, so this cannot drop below 0.
std::uint16_t Kcp::FreeWindow() const {
    return static_cast<std::uint16_t>(m_tuning.receiveWindow - m_readable);
}

std::uint32_t Kcp::Timeout() const {
    // A smoothed time of 100, a variation of 50 and an interval of 10 give 100 + 200 = 300. The
    // interval is the least margin that is added.
    const std::uint32_t estimate =
        m_roundTrip ? m_roundTrip->smoothed + std::max(m_tuning.interval, 4 * m_roundTrip->variation)
                    : initialTimeout;
    return std::min(std::max(estimate, m_tuning.minimumTimeout), maximumTimeout);
}

Bytes Kcp::Store(ByteView data) {
    Bytes buffer;
    if (!m_spareBuffers.empty()) {
        buffer = std::move(m_spareBuffers.back());
        m_spareBuffers.pop_back();
    }
    buffer.reserve(FragmentSize());
    buffer.assign(data.begin(), data.end());
    return buffer;
}

void Kcp::Accept(const KcpSegment& segment) {
    const bool isOld = IsBefore(segment.sequence, m_nextExpected);
    // Expecting 10 with room for 4 takes 10 to 13. What lies beyond is dropped without a receipt,
    // so the peer is not told that it arrived.
    if (!isOld && segment.sequence - m_nextExpected >= FreeWindow()) return;

    // A repeat is acknowledged again, as the first answer may be lost. Past the limit, which only a flood
    // reaches, `nextExpected` does the acknowledging.
    if (m_receiptsOwed.size() < 2U * m_tuning.receiveWindow) {
        m_receiptsOwed.push_back({segment.sequence, segment.timestamp});
    }
    if (isOld) return;

    const auto place = FindPlace(m_incoming, segment.sequence);
    if (place != m_incoming.end() && place->sequence == segment.sequence) return;
    m_incoming.insert(place, {segment.sequence, segment.fragmentsLeft, Store(segment.data)});
    // One arrival can close a gap for several. With 5 and 6 readable and 8 waiting, the arrival of
    // 7 takes `m_readable` from 2 to 4 and `m_nextExpected` from 7 to 9.
    while (m_readable < m_incoming.size() && m_incoming[m_readable].sequence == m_nextExpected) {
        ++m_readable;
        ++m_nextExpected;
    }
}

// Neither of these two believes a peer that claims to have what was never sent.
void Kcp::ReleaseBefore(std::uint32_t sequence) {
    // An outdated number releases nothing, as the search ends at the first segment that is not
    // before it. A number beyond those sent stops at the first unsent segment.
    const auto end = std::ranges::find_if(m_outgoing, [&](const Outgoing& segment) {
        return !segment.sent || !IsBefore(segment.sequence, sequence);
    });
    Recycle(m_outgoing, m_outgoing.begin(), end, m_spareBuffers);
}

void Kcp::Release(std::uint32_t sequence) {
    const auto segment = FindPlace(m_outgoing, sequence);
    if (segment == m_outgoing.end() || segment->sequence != sequence || !segment->sent) return;
    Recycle(m_outgoing, segment, segment + 1, m_spareBuffers);
}

// The estimator of RFC 6298.
void Kcp::MeasureRoundTrip(std::uint32_t sample) {
    // A timestamp ahead of the clock wraps to a huge sample and is dropped here too. The limit
    // also keeps the products below from overflowing.
    if (sample > maximumTimeout) return;
    if (!m_roundTrip) {
        m_roundTrip = {sample, sample / 2};
        return;
    }
    auto& [smoothed, variation] = *m_roundTrip;
    // Taken before `smoothed` changes. After a first sample of 100, which gives 100 and 50, a
    // sample of 140 makes the variation (150 + 40) / 4 = 47 and the smoothed time (700 + 140) / 8
    // = 105.
    const std::uint32_t deviation = std::max(sample, smoothed) - std::min(sample, smoothed);
    variation = (3 * variation + deviation) / 4;
    smoothed = (7 * smoothed + sample) / 8;
}

void Kcp::CountSkips(const Receipt& newest) {
    for (Outgoing& segment : m_outgoing) {
        if (!segment.sent || !IsBefore(segment.sequence, newest.sequence)) break;
        // The answer to something that left before a resend says nothing about that resend.
        if (!IsBefore(newest.timestamp, segment.sentAt)) ++segment.timesSkipped;
    }
}

void Kcp::FlushWindowSignals(std::uint32_t now) {
    if (std::exchange(m_windowAnswerOwed, false)) Emit({.command = Command::WindowAnswer});

    // The first flush that sees a closed window only starts the timer. Probes follow after 1,000
    // ms, then after 1,500 and 2,250 more, up to 60,000; an open window resets the delay.
    if (m_peerWindow > 0) {
        m_probeDelay = 0;
    } else if (m_probeDelay == 0) {
        m_probeDelay = firstProbeDelay;
        m_probeTimerStart = now;
    } else if (HasElapsed(m_probeDelay, m_probeTimerStart, now)) {
        m_probeDelay = GrowByHalf(m_probeDelay);
        m_probeTimerStart = now;
        Emit({.command = Command::WindowProbe});
    }
}

void Kcp::FlushData(std::uint32_t now) {
    const std::uint32_t window = std::min(m_tuning.sendWindow, m_peerWindow);
    for (Outgoing& segment : m_outgoing) {
        // A resend beyond the window would be refused, and only grow its time-out. The oldest segment is
        // resent all the same: the peer may be unable to make room without it.
        const std::uint32_t reach = segment.sent ? std::max(window, 1U) : window;
        // The window is a span of sequence numbers from the oldest unacknowledged one, not a
        // count: with 20 in front and a window of 4, 24 has to wait even if 21 to 23 are
        // acknowledged.
        if (segment.sequence - m_outgoing.front().sequence >= reach) break;
        if (!ScheduleIfDue(segment, now)) continue;
        Emit({.command = Command::Data,
              .fragmentsLeft = segment.fragmentsLeft,
              .timestamp = now,
              .sequence = segment.sequence,
              .data = segment.data});
    }
}

bool Kcp::ScheduleIfDue(Outgoing& segment, std::uint32_t now) const {
    if (!segment.sent) {
        segment.timeout = Timeout();
    } else if (HasElapsed(segment.timeout, segment.sentAt, now)) {
        // Only a time-out lengthens the delay; a resend caused by skips keeps the old one.
        segment.timeout = GrowByHalf(segment.timeout);
    } else if (m_tuning.fastResend == 0 || segment.timesSkipped < m_tuning.fastResend) {
        return false;
    }
    segment.sent = true;
    segment.sentAt = now;
    segment.timesSkipped = 0;
    return true;
}

void Kcp::Emit(KcpSegment segment) {
    segment.conversation = m_conversation;
    segment.window = FreeWindow();
    segment.nextExpected = m_nextExpected;
    if (m_datagram.size() + KcpSegment::headerSize + segment.data.size() > m_tuning.mtu) OutputDatagram();
    segment.AppendTo(m_datagram);
}

void Kcp::OutputDatagram() {
    // Without an output the datagram is lost like one on the network: its data segments count as
    // sent and are resent when overdue.
    if (!m_datagram.empty() && m_output) m_output(m_datagram);
    m_datagram.clear();
}

}  // namespace Platform
