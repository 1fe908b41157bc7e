#include "platform/net/kcp.h"

#include <gmock/gmock.h>

#include <map>
#include <random>

#include "platform/core/text.h"

using namespace Platform;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Command = KcpSegment::Command;

constexpr std::uint32_t conversation = 0x04030201;
constexpr Kcp::Tuning usual{.interval = 10,
                            .fastResend = 1,
                            .minimumTimeout = 30,
                            .sendWindow = 32,
                            .receiveWindow = 512,
                            .mtu = 470};

/// One end, with what it has output and received.
struct End {
    explicit End(const Kcp::Tuning& tuning = usual) : kcp(conversation, tuning) {
        kcp.SetOutput([this](ByteView datagram) { output.emplace_back(datagram.begin(), datagram.end()); });
    }

    void Hear(KcpSegment segment, std::uint32_t now = 0) {
        segment.conversation = conversation;
        Bytes datagram;
        segment.AppendTo(datagram);
        kcp.Input(datagram, now);
    }

    /// The sequence numbers of the segments of one kind that a flush sends.
    std::vector<std::uint32_t> Flush(std::uint32_t now, Command command = Command::Data) {
        output.clear();
        kcp.Flush(now);
        std::vector<std::uint32_t> found;
        for (ByteView datagram : output) {
            while (const auto segment = KcpSegment::Take(datagram)) {
                if (segment->command == command) found.push_back(segment->sequence);
            }
        }
        return found;
    }

    /// As if that many segments had gone each way.
    void SkipTo(std::uint32_t sequence) { kcp.m_nextToQueue = kcp.m_nextExpected = sequence; }

    void ReceiveAll() {
        while (const auto size = kcp.PeekSize()) EXPECT_EQ(kcp.Receive(received.emplace_back(*size)), size);
    }

    Kcp kcp;
    std::vector<Bytes> output;
    std::vector<Bytes> received;
};

/// Loses, repeats and reorders a fifth of the datagrams each.
class BadLink {
public:
    explicit BadLink(unsigned seed) : m_random(seed) {}

    void Carry(End& from, End& to, int elapsed, std::uint32_t now) {
        for (const Bytes& datagram : std::exchange(from.output, {})) {
            if (Chance()) continue;
            for (int copies = Chance() ? 2 : 1; copies > 0; --copies) {
                m_underWay.emplace(elapsed + 20 + (Chance() ? m_random() % 100 : 0), datagram);
            }
        }
        while (!m_underWay.empty() && m_underWay.begin()->first <= elapsed) {
            to.kcp.Input(m_underWay.extract(m_underWay.begin()).mapped(), now);
        }
    }

private:
    bool Chance() { return m_random() % 5 == 0; }

    std::mt19937 m_random;
    std::multimap<int, Bytes> m_underWay;
};

TEST(KcpTest, SegmentsAreExactToTheByte) {
    End end({.interval = 10, .sendWindow = 32, .receiveWindow = 0x0201, .mtu = 26});
    end.kcp.Input(
        Bytes{1, 2, 3, 4, 81, 0, 9, 0, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'x'}, 0);
    end.kcp.Send(AsBytes("abc"));
    end.kcp.Update(0x11223344);

    const auto hex = [](std::string_view fields) {
        return testing::ResultOf(ToHex, ReplaceAll(fields, " ", ""));
    };
    EXPECT_THAT(end.output, ElementsAre(hex("01020304 52 00 0002 d4c3b2a1 00000000 01000000 00000000"),
                                        hex("01020304 51 01 0002 44332211 00000000 01000000 02000000 6162"),
                                        hex("01020304 51 00 0002 44332211 01000000 01000000 01000000 63")));
    end.ReceiveAll();
    EXPECT_THAT(end.received, ElementsAre(Bytes{'x'}));
}

TEST(KcpTest, EveryMessageArrivesOnceAndInOrderOverABadLink) {
    // While the messages are under way, the clock and the sequence numbers wrap in the second run, and pass
    // the sign bit in the third.
    for (const std::uint32_t start : {0U, 0xFFFF'FFFFU - 300, 0x7FFF'FFFFU - 300}) {
        std::mt19937 random(start);
        std::vector<Bytes> messages{Bytes(65535, 7), {}};
        for (int i = 0; i < 200; ++i) messages.emplace_back(random() % 1500, i);

        End left;
        End right;
        for (End* end : {&left, &right}) end->SkipTo(start);
        BadLink rightwards(start + 1);
        BadLink leftwards(start + 2);
        for (const Bytes& message : messages) {
            left.kcp.Send(message);
            right.kcp.Send(message);
        }
        int elapsed = 0;
        for (; left.kcp.WaitingSegments() + right.kcp.WaitingSegments() > 0 && elapsed < 30'000;
             elapsed += 5) {
            const std::uint32_t now = start + elapsed;
            for (End* end : {&left, &right}) end->kcp.Update(now);
            rightwards.Carry(left, right, elapsed, now);
            leftwards.Carry(right, left, elapsed, now);
            for (End* end : {&left, &right}) end->ReceiveAll();
        }
        EXPECT_TRUE(left.received == messages && right.received == messages) << start;
        EXPECT_THAT(elapsed, testing::AllOf(testing::Gt(1000), testing::Lt(30'000)));
    }
}

TEST(KcpTest, TheTimeOutFollowsTheRoundTripAndGrowsByHalf) {
    // The first sample gives three times itself, but never less than the minimum.
    const std::pair<std::uint32_t, std::vector<std::uint32_t>> cases[] = {{40, {0, 120, 300, 570}},
                                                                          {2, {0, 30, 75, 142}}};
    for (const auto& [roundTrip, expected] : cases) {
        End end;
        end.kcp.Send(Bytes{1});
        end.Flush(0);
        end.Hear({.command = Command::Acknowledgement, .window = 9}, roundTrip);

        end.kcp.Send(Bytes{2});
        std::vector<std::uint32_t> sentAt;
        for (std::uint32_t time = 0; time <= expected.back(); ++time) {
            if (!end.Flush(0xFFFF'FFC0 + time).empty()) sentAt.push_back(time);
        }
        EXPECT_EQ(sentAt, expected);
    }
}

TEST(KcpTest, AClockThatIsSetBackStallsNothing) {
    End end;
    end.kcp.Send(Bytes{1});
    end.kcp.Update(4'000'000);
    end.kcp.Update(4'000'009);
    EXPECT_EQ(end.output.size(), 1);
    end.kcp.Update(400'000);
    EXPECT_EQ(end.output.size(), 2);
}

TEST(KcpTest, ASkippedSegmentIsResentAtOnceButNotAgainForTheSameFlight) {
    End end;
    for (int i = 0; i < 4; ++i) end.kcp.Send(Bytes{1});
    EXPECT_THAT(end.Flush(100), ElementsAre(0, 1, 2, 3));
    end.Hear({.command = Command::Acknowledgement, .window = 9, .timestamp = 100, .sequence = 1}, 101);
    EXPECT_THAT(end.Flush(102), ElementsAre(0));
    end.Hear({.command = Command::Acknowledgement, .window = 9, .timestamp = 100, .sequence = 2}, 103);
    EXPECT_THAT(end.Flush(104), IsEmpty());
    EXPECT_EQ(end.kcp.WaitingSegments(), 2);
}

TEST(KcpTest, TheSenderKeepsWithinBothWindowsAndProbesAClosedOne) {
    End end;
    for (int i = 0; i < 40; ++i) end.kcp.Send(Bytes{1});
    EXPECT_EQ(end.Flush(0).size(), 32);

    end.Hear({.command = Command::WindowAnswer, .window = 0, .nextExpected = 1000});
    EXPECT_EQ(end.kcp.WaitingSegments(), 8) << "what was never sent cannot have arrived";
    EXPECT_THAT(end.Flush(10), IsEmpty());
    EXPECT_EQ(end.Flush(1010, Command::WindowProbe).size(), 1);
    EXPECT_THAT(end.Flush(1020, Command::WindowProbe), IsEmpty());

    end.Hear({.command = Command::WindowAnswer, .window = 2, .nextExpected = 32});
    EXPECT_THAT(end.Flush(1030), ElementsAre(32, 33));
}

TEST(KcpTest, WhatThePeerHasNoRoomForWaitsWithoutBackingOff) {
    End end;
    for (int i = 0; i < 32; ++i) end.kcp.Send(Bytes{1});
    end.Flush(0);

    end.Hear({.command = Command::WindowAnswer, .window = 2, .nextExpected = 1});
    EXPECT_THAT(end.Flush(1000), ElementsAre(1, 2));
    end.Hear({.command = Command::WindowAnswer, .window = 0, .nextExpected = 3});
    EXPECT_THAT(end.Flush(2000), ElementsAre(3));
    end.Hear({.command = Command::WindowAnswer, .window = 2, .nextExpected = 4});
    EXPECT_THAT(end.Flush(2010), ElementsAre(4, 5));
}

TEST(KcpTest, TheReceiverHoldsOneWindowAndTellsWhenItOpens) {
    End end({.interval = 10, .sendWindow = 32, .receiveWindow = 3, .mtu = 470});
    for (const std::uint8_t sequence : {3, 2, 0, 0, 1, 3})
        end.Hear({.sequence = sequence, .data = {&sequence, 1}});
    EXPECT_THAT(end.Flush(0, Command::Acknowledgement), ElementsAre(2, 0, 0, 1));

    EXPECT_EQ(end.kcp.Receive({}), std::nullopt) << "too small a buffer";
    end.ReceiveAll();
    EXPECT_THAT(end.received, ElementsAre(Bytes{0}, Bytes{1}, Bytes{2}));
    EXPECT_EQ(end.Flush(10, Command::WindowAnswer).size(), 1);
    EXPECT_THAT(end.Flush(20, Command::WindowAnswer), IsEmpty());
    end.Hear({.command = Command::WindowProbe});
    EXPECT_EQ(end.Flush(30, Command::WindowAnswer).size(), 1);

    for (int i = 0; i < 1000; ++i) end.Hear({.sequence = 0});
    EXPECT_LE(end.Flush(40, Command::Acknowledgement).size(), 6) << "a flood is not kept";
}

TEST(KcpTest, MalformedAndForeignSegmentsAreIgnored) {
    Bytes good;
    KcpSegment{.conversation = conversation, .data = AsBytes("hi")}.AppendTo(good);
    const std::pair<int, std::uint8_t> damages[] = {{0, 9}, {4, 80}, {4, 85}, {20, 3}, {23, 0xFF}};

    End end;
    for (const auto& [offset, value] : damages) {
        Bytes datagram = good;
        datagram[offset] = value;
        end.kcp.Input(datagram, 0);
    }
    for (std::size_t size = 0; size < good.size(); ++size) end.kcp.Input(ByteView(good).first(size), 0);
    end.kcp.Flush(0);
    EXPECT_THAT(end.output, IsEmpty());

    end.kcp.Input(good, 0);
    EXPECT_EQ(end.kcp.PeekSize(), 2);
    EXPECT_THROW(end.kcp.Send(Bytes(255 * 446 + 1)), std::length_error);
}

}  // namespace
