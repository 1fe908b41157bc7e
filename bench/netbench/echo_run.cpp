/*
 * Keeps up to 16 packets in flight and expects their echoes in the order of sending. Run sends
 * while a slot is free and pumps the link, whose read callback compares each echo with the packet
 * kept for it and stores the round trip. The number of stored round trips doubles as the index of
 * the next echo expected.
 */
#include "echo_run.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/net/little_endian.h"

using namespace KCPNetwork;
using namespace Platform;

namespace {

constexpr std::chrono::seconds patience{10};

void Fill(std::span<std::uint8_t> packet, std::size_t number) {
    // Seeds start at 1, since this generator turns a seed of 0 into 1, which would make packets 0
    // and 1 alike.
    std::minstd_rand random(number + 1);
    for (std::size_t at = 0; at < packet.size(); at += sizeof(std::uint64_t)) {
        const std::uint64_t word = random() * 0x9E3779B97F4A7C15;  // spreads 31 bits over all 64
        std::memcpy(&packet[at], &word, std::min(sizeof word, packet.size() - at));
    }
    WriteLittleEndian(packet, 0, static_cast<std::uint16_t>(packet.size()));
}

}  // namespace

EchoRun::EchoRun(Link& link, std::size_t count, std::size_t size)
    : m_link(link), m_count(count), m_size(size) {}

void EchoRun::Run() {
    AChannel& channel = m_link.Channel();
    const auto reading =
        channel.ReadCallback.Subscribe([this](MemoryStream& echo) { OnEcho(echo.Content()); });
    const auto start = m_lastEchoAt = Clock::now();

    // Never sleeps, so the figures are those of the channel and the server, not of a frame rate.
    while (Echoed() < m_count && m_failure.empty()) {
        while (m_sent < std::min(m_count, Echoed() + m_unanswered.size()) && m_link.CanSend()) SendNext();
        m_link.Pump();
        // Comes before the checks below, so a channel error after the last echo does not fail a
        // complete run.
        if (Echoed() == m_count || !m_failure.empty()) break;
        if (channel.Error != ErrorCode::ERR_Success) {
            m_failure = fmt::format("the channel raised error {}", channel.Error);
        } else if (Clock::now() - m_lastEchoAt > patience) {
            m_failure = fmt::format("echo {} did not come within {} s", Echoed() + 1, patience.count());
        }
        std::this_thread::yield();
    }

    m_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Sorted even when the run failed, as PercentileMs reads by rank and the figures are printed
    // then too.
    std::ranges::sort(m_roundTripsMs);
    if (!m_failure.empty()) throw std::runtime_error(m_failure);
}

double EchoRun::PercentileMs(int percent) const {
    // The nearest rank, rounded up: of 10 round trips, 99 percent gives (990 + 99) / 100 = 10, so
    // index 9.
    return Echoed() == 0 ? 0 : m_roundTripsMs[(Echoed() * percent + 99) / 100 - 1];
}

void EchoRun::SendNext() {
    Unanswered& slot = m_unanswered[m_sent % m_unanswered.size()];
    slot.packet.SetLength(static_cast<std::int64_t>(m_size));
    // m_sent grows before Send, so an echo that arrived during that call would still count as one
    // of a sent packet.
    Fill(slot.packet.GetBuffer().first(m_size), m_sent++);
    slot.sentAt = Clock::now();
    m_link.Channel().Send(slot.packet);
}

void EchoRun::OnEcho(ByteView echo) {
    if (!m_failure.empty()) return;
    m_lastEchoAt = Clock::now();
    const Unanswered& slot = m_unanswered[Echoed() % m_unanswered.size()];
    if (Echoed() < m_sent && std::ranges::equal(echo, slot.packet.Content())) {
        m_roundTripsMs.push_back(
            std::chrono::duration<double, std::milli>(m_lastEchoAt - slot.sentAt).count());
    } else {
        m_failure = fmt::format("echo {} is not what was sent", Echoed() + 1);
    }
}
