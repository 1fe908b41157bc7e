// A queue of bytes in fixed chunks, written at the tail and read at the head. Emptied chunks are kept for
// reuse, so steady traffic allocates nothing. One thread to an object.
#pragma once

#include <array>
#include <list>

#include "platform/net/stream.h"

namespace KCPNetwork {

/// A chunk never moves, so a socket may fill or drain one while bytes are appended.
class CircularBuffer final : public Platform::Stream {
public:
    static constexpr int ChunkSize = 8192;
    using Chunk = std::array<std::uint8_t, ChunkSize>;

    CircularBuffer() { AddLast(); }

    bool CanRead() const override { return true; }
    bool CanSeek() const override { return false; }
    bool CanWrite() const override { return true; }

    /// Negative, and logged, when the two offsets were set out of step.
    std::int64_t Length() const override;
    /// Only stored.
    std::int64_t Position() const override { return m_position; }
    void SetPosition(std::int64_t position) override { m_position = position; }

    /// These three throw `NotImplementedError`.
    void Flush() override;
    std::int64_t Seek(std::int64_t offset, Platform::SeekOrigin origin) override;
    void SetLength(std::int64_t length) override;

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(Platform::ByteView bytes) override;
    /// These two throw `std::out_of_range` when the array does not reach that far.
    int Read(std::span<std::uint8_t> array, int offset, int count);
    void Write(Platform::ByteView array, int offset, int count);

    /// Moves exactly `count` bytes to `stream`. Throws `std::out_of_range` when fewer are held.
    void Read(Platform::Stream& stream, int count);
    /// Appends everything from the position of `stream` to its end.
    void Write(Platform::Stream& stream);

    /// Synchronous despite their names. Each moves what one chunk has or has room for, at most.
    void ReadAsync(Platform::Stream& stream);
    int WriteAsync(Platform::Stream& stream);

    /// The held bytes of the head chunk, and their removal.
    Platform::ByteView Head();
    void Consume(std::size_t count);
    /// The room in the last chunk, never empty, and the appending of what was put there.
    std::span<std::uint8_t> Tail();
    void Commit(std::size_t count);

    /// The read offset in the first chunk and the write offset in the last. Setting one outside a chunk
    /// throws `std::out_of_range`.
    int FirstIndex() const { return m_firstIndex; }
    int LastIndex() const { return m_lastIndex; }
    void SetFirstIndex(int index);
    void SetLastIndex(int index);

    Chunk& First();
    Chunk& Last();
    void AddLast();
    void RemoveFirst();

private:
    std::size_t Held() const;
    void AddChunkIfFull();

    std::list<Chunk> bufferQueue;
    std::list<Chunk> bufferCache;
    int m_lastIndex = 0;
    int m_firstIndex = 0;
    std::int64_t m_position = 0;
};

}  // namespace KCPNetwork
