/*
 * Holds bytes in a list of 8192-byte chunks, with a read offset into the first and a write offset
 * into the last. Writers fill the span from `Tail` and advance the write offset; readers take
 * `Head` and then call `Consume`. A chunk read to its end moves to `bufferCache`, where `AddLast`
 * looks before it allocates.
 */
#include "network/tcp/circular_buffer.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/net/little_endian.h"

using namespace Platform;

namespace KCPNetwork {
namespace {

// Offsets run from 0 to 8192 inclusive, the last meaning a chunk that is used up. The 64-bit
// parameter lets a sum be checked before it is narrowed.
int CheckIndex(std::int64_t index) {
    if (index < 0 || index > CircularBuffer::ChunkSize) {
        throw std::out_of_range(fmt::format("offset {} lies outside a chunk", index));
    }
    return static_cast<int>(index);
}

/// Removes `count` bytes, which the buffer holds, and hands them to `take` a chunk at a time.
template <typename Take>
void Drain(CircularBuffer& buffer, std::size_t count, Take take) {
    // `Head` is asked again on each pass because `Consume` may move to the next chunk: 10000 bytes
    // from the start of a full chunk go as 8192 and 1808. A piece is removed only after `take`
    // returns, so if `take` throws, that piece stays in the buffer.
    while (count > 0) {
        const ByteView head = buffer.Head();
        const ByteView piece = head.first(std::min(count, head.size()));
        take(piece);
        buffer.Consume(piece.size());
        count -= piece.size();
    }
}

}  // namespace

std::int64_t CircularBuffer::Length() const {
    if (bufferQueue.empty()) return 0;
    // Three chunks with a write offset of 100 and a read offset of 8000 hold 2 * 8192 + 100 - 8000
    // = 8484 bytes.
    const std::int64_t length = (std::ssize(bufferQueue) - 1) * ChunkSize + m_lastIndex - m_firstIndex;
    if (length < 0) {
        Log::Error("CircularBuffer count < 0: {}, {}, {}", bufferQueue.size(), m_lastIndex, m_firstIndex);
    }
    return length;
}

void CircularBuffer::Flush() {
    throw NotImplementedError("a CircularBuffer cannot be flushed");
}

std::int64_t CircularBuffer::Seek(std::int64_t /*offset*/, SeekOrigin /*origin*/) {
    throw NotImplementedError("a CircularBuffer cannot seek");
}

void CircularBuffer::SetLength(std::int64_t /*length*/) {
    throw NotImplementedError("the length of a CircularBuffer cannot be set");
}

std::size_t CircularBuffer::Read(std::span<std::uint8_t> buffer) {
    const std::size_t count = std::min(buffer.size(), Held());
    auto target = buffer.begin();
    Drain(*this, count, [&](ByteView piece) { target = std::ranges::copy(piece, target).out; });
    return count;
}

void CircularBuffer::Write(ByteView bytes) {
    while (!bytes.empty()) {
        // Never empty, so each pass makes progress. A chunk filled exactly stays last, with the
        // offset at 8192, until the next `Tail` adds another.
        const auto room = Tail();
        const std::size_t count = std::min(room.size(), bytes.size());
        std::copy_n(bytes.begin(), count, room.begin());
        m_lastIndex += static_cast<int>(count);
        bytes = bytes.subspan(count);
    }
}

int CircularBuffer::Read(std::span<std::uint8_t> array, int offset, int count) {
    // Widened to 64 bits so that the sum of two ints cannot overflow.
    if (std::ssize(array) < std::int64_t{offset} + count) {
        throw std::out_of_range(
            fmt::format("bufferList length < coutn, buffer length: {} {} {}", array.size(), offset, count));
    }
    return static_cast<int>(Read(Slice(array, offset, count)));
}

void CircularBuffer::Write(ByteView array, int offset, int count) {
    if (count > 0) Write(Slice(array, offset, count));
}

void CircularBuffer::Read(Stream& stream, int count) {
    // Checked before any byte moves, so a refused read leaves the buffer as it was.
    if (const std::int64_t length = Length(); length < count) {
        throw std::out_of_range(fmt::format("bufferList length < count, {} {}", length, count));
    }
    Drain(*this, std::max(count, 0), [&](ByteView piece) { stream.Write(piece); });
}

void CircularBuffer::Write(Stream& stream) {
    for (std::int64_t left = stream.Length() - stream.Position(); left > 0;) {
        const auto room = Tail();
        const auto count = static_cast<int>(stream.Read(room.first(std::min(std::ssize(room), left))));
        // A stream that yields nothing despite its stated length would otherwise keep this loop
        // running for ever.
        if (count == 0) return;
        m_lastIndex += count;
        left -= count;
    }
}

void CircularBuffer::ReadAsync(Stream& stream) {
    const ByteView head = Head();
    stream.Write(head);
    Consume(head.size());
}

int CircularBuffer::WriteAsync(Stream& stream) {
    const std::size_t count = stream.Read(Tail());
    Commit(count);
    return static_cast<int>(count);
}

ByteView CircularBuffer::Head() {
    const ByteView rest = ByteView(First()).subspan(m_firstIndex);
    // In a lone chunk the view stops at the write offset: offsets 100 and 300 give 200 bytes. With
    // more chunks behind it, the view runs to the chunk's end.
    return rest.first(std::min(rest.size(), Held()));
}

void CircularBuffer::Consume(std::size_t count) {
    // `count` must not exceed what `Head` returned, as this check knows the chunk's end but not
    // the write offset.
    m_firstIndex = CheckIndex(m_firstIndex + static_cast<std::int64_t>(count));
    if (m_firstIndex < ChunkSize) return;
    m_firstIndex = 0;
    RemoveFirst();
}

std::span<std::uint8_t> CircularBuffer::Tail() {
    AddChunkIfFull();
    return std::span(Last()).subspan(m_lastIndex);
}

void CircularBuffer::Commit(std::size_t count) {
    // Counts from the offset at which `Tail` began, so nothing may be appended between the two
    // calls. Committing 192 bytes at 8000 fills the chunk, and a new one is added at offset 0.
    m_lastIndex = CheckIndex(m_lastIndex + static_cast<std::int64_t>(count));
    AddChunkIfFull();
}

void CircularBuffer::SetFirstIndex(int index) {
    m_firstIndex = CheckIndex(index);
}

void CircularBuffer::SetLastIndex(int index) {
    m_lastIndex = CheckIndex(index);
}

CircularBuffer::Chunk& CircularBuffer::First() {
    if (bufferQueue.empty()) AddLast();
    return bufferQueue.front();
}

CircularBuffer::Chunk& CircularBuffer::Last() {
    if (bufferQueue.empty()) AddLast();
    return bufferQueue.back();
}

void CircularBuffer::AddLast() {
    if (bufferCache.empty()) bufferCache.emplace_back();
    // Splicing relinks the list node: no bytes are copied, and spans into the chunk stay valid.
    bufferQueue.splice(bufferQueue.end(), bufferCache, bufferCache.begin());
}

void CircularBuffer::RemoveFirst() {
    if (bufferQueue.empty()) throw std::out_of_range("a CircularBuffer has no chunk to remove");
    bufferCache.splice(bufferCache.end(), bufferQueue, bufferQueue.begin());
    // The offsets were those of the chunk that has gone; the next one starts empty.
    if (bufferQueue.empty()) m_firstIndex = m_lastIndex = 0;
}

std::size_t CircularBuffer::Held() const {
    // A negative length would turn into a huge unsigned count.
    return static_cast<std::size_t>(std::max<std::int64_t>(Length(), 0));
}

void CircularBuffer::AddChunkIfFull() {
    if (m_lastIndex < ChunkSize) return;
    AddLast();
    m_lastIndex = 0;
}

}  // namespace KCPNetwork
