/*
 * Checks the chunked byte buffer and the packet parser that reads from it. The buffer is driven by
 * random operations beside a plain deque, and both must hold the same bytes after each step. The
 * parser is fed a stream of length-prefixed packets in pieces of various sizes and must give back
 * the same packets. Sizes and lengths out of range must be refused, mostly with exact messages.
 */
#include <gmock/gmock.h>

#include <deque>
#include <random>

#include "channel_probe.h"
#include "network/tcp/packet_parser.h"
#include "support/log_capture.h"

using namespace KCPNetwork;
using namespace Platform;
using namespace Testing;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

/// Gives at most 100 bytes a read.
struct TricklingStream final : Stream {
    bool CanRead() const override { return true; }
    bool CanSeek() const override { return false; }
    bool CanWrite() const override { return true; }
    std::int64_t Length() const override { return inner.Length(); }
    std::int64_t Position() const override { return inner.Position(); }
    void SetPosition(std::int64_t) override {}
    void Flush() override {}
    std::int64_t Seek(std::int64_t, SeekOrigin) override { return 0; }
    void SetLength(std::int64_t) override {}
    void Write(ByteView bytes) override { inner.Assign(bytes); }
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        // Short reads force the buffer to keep asking until the stream is empty, and not to take
        // one read for the whole content.
        return inner.Read(buffer.first(std::min<std::size_t>(buffer.size(), 100)));
    }

    MemoryStream inner;
};

TEST(CircularBufferTest, AnyMixOfOperationsKeepsTheBytesInOrder) {
    CircularBuffer buffer;
    std::deque<std::uint8_t> model;
    // The fixed seed makes a failing step come up again on the next run.
    std::mt19937 random(1);
    for (int step = 0; step < 1500; ++step) {
        // Mostly sizes that end exactly on a chunk's edge, where the offsets are easy to get wrong.
        const int toEdge = 8192 - (step % 2 ? buffer.LastIndex() : buffer.FirstIndex());
        // Two times in three the size reaches the edge: with an offset of 8000 it is 192. It is at
        // least 2 because MakePacket writes a 16-bit size at the front, and because the distance
        // to the edge may be 0.
        const int size = std::max(2, random() % 3 ? toEdge : static_cast<int>(random() % 20000));
        Bytes bytes = MakePacket(size, step);
        // Odd steps write and even steps read, so the offset used for the size above is the one
        // that the step will move.
        if (step % 2) {
            TricklingStream source;
            source.Write(bytes);
            const auto way = random() % 3;
            if (way == 0) buffer.Write(bytes, 0, size);
            if (way == 1) buffer.Write(source);
            while (way == 2 && buffer.WriteAsync(source) > 0) continue;
            model.insert(model.end(), bytes.begin(), bytes.end());
        } else {
            MemoryStream taken;
            const auto way = random() % 4;
            // Reads back into the packet's own array. Fewer than size bytes may be left, so only
            // the count returned is compared.
            if (way == 0) taken.Assign(ByteView(bytes).first(buffer.Read(bytes, 0, size)));
            // This overload throws when asked for more than there is, so it asks for exactly what
            // the model holds and empties the buffer.
            if (way == 1) buffer.Read(taken, static_cast<int>(model.size()));
            if (way == 2) buffer.ReadAsync(taken);
            if (way == 3) buffer.Last();
            // Asking for the first or last chunk may touch the chunk list, but must not change the
            // bytes or the length.
            buffer.First();
            ASSERT_LE(taken.Content().size(), model.size());
            ASSERT_TRUE(std::equal(taken.Content().begin(), taken.Content().end(), model.begin())) << step;
            model.erase(model.begin(), model.begin() + taken.Length());
        }
        ASSERT_EQ(buffer.Length(), model.size()) << step;
    }
}

TEST(CircularBufferTest, AChunkIsAddedOnlyWhenNeededAndADrainedOneIsReused) {
    CircularBuffer buffer;
    const auto* const chunk = &buffer.First();
    Bytes bytes(8192);
    buffer.Write(bytes);
    // A chunk filled to the brim leaves the index at 8192 and not at 0 of a new chunk; the next
    // one is added only when there is more to write.
    EXPECT_EQ(buffer.LastIndex(), 8192);
    EXPECT_EQ(&buffer.Last(), chunk);

    EXPECT_EQ(buffer.Read(bytes), 8192);
    EXPECT_EQ(&buffer.First(), chunk);
    EXPECT_EQ(buffer.Length(), 0);
}

TEST(CircularBufferTest, BadSizesAreRefused) {
    const LogCapture log;
    CircularBuffer buffer;
    Bytes array(4);
    MemoryStream stream;
    buffer.Write(array, 0, 3);
    // Offset 2 plus count 3 is 5, more than the array's 4. The message is compared letter by
    // letter, spelling included.
    EXPECT_THAT([&] { buffer.Read(array, 2, 3); },
                ThrowsMessage<std::out_of_range>(StrEq("bufferList length < coutn, buffer length: 4 2 3")));
    EXPECT_THAT([&] { buffer.Read(stream, 5); },
                ThrowsMessage<std::out_of_range>(StrEq("bufferList length < count, 3 5")));
    EXPECT_THROW(buffer.Read(array, -1, 2), std::out_of_range);
    EXPECT_THROW(buffer.Write(array, 3, 2), std::out_of_range);
    EXPECT_THROW(buffer.SetLastIndex(8193), std::out_of_range);
    EXPECT_THROW(buffer.SetLength(0), NotImplementedError);

    // With one chunk, a last index of 3 and a first index of 5, the length is 3 - 5 = -2. That is
    // logged and not thrown, and a read then yields 0 bytes.
    buffer.SetFirstIndex(5);
    EXPECT_EQ(buffer.Length(), -2);
    EXPECT_THAT(log.Errors(), ElementsAre("CircularBuffer count < 0: 1, 3, 5"));
    EXPECT_EQ(buffer.Read(array), 0);
}

TEST(PacketParserTest, PacketsComeOutWholeHoweverTheBytesArrive) {
    for (const int width : {2, 4}) {
        // 65535 is the most that a 2-byte prefix can hold, and 1048560 is the largest length
        // accepted with 4 bytes. A packet of 8190 with a 2-byte prefix is exactly one chunk of
        // 8192.
        const std::vector<Bytes> packets{MakePacket(2), MakePacket(8190), MakePacket(300),
                                         MakePacket(width == 2 ? 65535 : 1048560), MakePacket(3)};
        Bytes wire;
        for (const Bytes& packet : packets) {
            // The prefix is little-endian: 300 is 0x012C and goes out as 2C 01.
            for (int i = 0; i < width; ++i) wire.push_back(packet.size() >> (8 * i) & 0xFF);
            wire.insert(wire.end(), packet.begin(), packet.end());
        }
        for (const std::size_t step : {std::size_t{width == 2 ? 1U : 101U}, std::size_t{8192}, wire.size()}) {
            CircularBuffer buffer;
            MemoryStream stream;
            PacketParser parser(width, buffer, stream);
            std::vector<Bytes> parsed;
            for (std::size_t at = 0; at < wire.size(); at += step) {
                buffer.Write(ByteView(wire).subspan(at, std::min(step, wire.size() - at)));
                // The second call must not move on: a finished packet stays ready until GetPacket
                // takes it, and only then does parsing continue.
                while (parser.Parse() && parser.Parse())
                    parsed.push_back(Copy(parser.GetPacket().Remaining()));
            }
            EXPECT_TRUE(parsed == packets) << "width " << width << ", " << step << " at a time";
        }
    }
}

TEST(PacketParserTest, ALengthOutOfBoundsIsRefused) {
    // 1 is refused because a packet has at least 2 bytes. F1 FF 0F 00 reads as 0x0FFFF1 = 1048561,
    // one over the limit, and four FF bytes read as a signed -1. The last prefix has 3 bytes, a
    // width that is refused by Parse and not by the constructor.
    const std::pair<Bytes, const char*> cases[] = {
        {{0, 0}, "recv packet size error:, 可能是外网探测端口: 0"},
        {{1, 0}, "recv packet size error:, 可能是外网探测端口: 1"},
        {{1, 0, 0, 0}, "recv packet size error, 可能是外网探测端口: 1"},
        {{0xF1, 0xFF, 0x0F, 0}, "recv packet size error, 可能是外网探测端口: 1048561"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "recv packet size error, 可能是外网探测端口: -1"},
        {{9, 0, 0}, "packet size byte count must be 2 or 4!"},
    };
    for (const auto& [prefix, message] : cases) {
        CircularBuffer buffer;
        MemoryStream stream;
        buffer.Write(prefix);
        PacketParser parser(static_cast<int>(prefix.size()), buffer, stream);
        EXPECT_THAT([&] { parser.Parse(); }, ThrowsMessage<std::runtime_error>(StrEq(message)));
    }
}

}  // namespace
