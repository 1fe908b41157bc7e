/*
 * Exercises a plain memory stream, where position, length and views into its own content interact,
 * and then one that borrows its blocks from a shared pool.
 */
#include "platform/net/memory_stream.h"

#include <gtest/gtest.h>

#include "platform/net/memory_stream_pool.h"

using namespace Platform;

namespace {

TEST(MemoryStreamTest, ReadsAndWritesAtItsPosition) {
    MemoryStream stream;
    stream.Write(AsBytes("abcdef"));
    stream.Seek(-4, SeekOrigin::End);
    stream.Write(AsBytes("X"));
    EXPECT_EQ(AsText(stream.Content()), "abXdef");

    Bytes buffer(10);
    // Writing "X" moved the position from 2 to 3, so this step lands on 4 and two bytes are left
    // to read.
    stream.Seek(1, SeekOrigin::Current);
    EXPECT_EQ(AsText(ByteView(buffer).first(stream.Read(buffer))), "ef");
    stream.SetPosition(1000);
    EXPECT_EQ(stream.Read(buffer), 0);
    EXPECT_THROW(stream.Seek(-7, SeekOrigin::End), std::out_of_range);

    // The source is a view into the stream's own content, so Assign has to cope with overlapping
    // source and target.
    stream.Assign(stream.Content().subspan(1));
    EXPECT_EQ(AsText(stream.Remaining()), "bXdef");
}

TEST(MemoryStreamTest, APooledStreamGrowsInStepsAndItsBlockIsReused) {
    const auto pool = std::make_shared<MemoryStreamPool>(MemoryStreamPool::Sizes{16, 100, 300});
    MemoryStream stream(pool, 4);
    EXPECT_EQ(stream.Capacity(), 16);
    const std::uint8_t* const block = stream.GetBuffer().data();

    stream.Write(AsBytes("kept"));
    stream.SetLength(101);
    // The pool's sizes act as smallest block, step and limit: 4 bytes take 16, 101 round up to
    // 200, and 301 exceed 300.
    EXPECT_EQ(stream.Capacity(), 200);
    EXPECT_THROW(stream.SetLength(301), std::length_error);
    EXPECT_EQ(AsText(stream.Content().first(4)), "kept");

    // Growing gave the block of 16 back. This temporary borrows it and returns it at the end of
    // the statement, for the next line to find.
    EXPECT_EQ(MemoryStream(pool, 16).GetBuffer().data(), block);
    EXPECT_EQ(MemoryStream(pool, 1).GetBuffer().data(), block);
}

}  // namespace
