/*
 * Reads and writes share one position over a buffer whose size is the capacity, while the length
 * marks how much of it is content. `Write` and `SetLength` grow it through `Reserve`, which swaps
 * in a larger buffer, from the pool if the stream has one. The position may be set past the end;
 * reading there gives nothing.
 */
#include "platform/net/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/net/memory_stream_pool.h"

namespace Platform {
namespace {

constexpr std::size_t smallestGrowth = 256;

std::size_t ToSize(std::int64_t value) {
    if (value < 0) throw std::out_of_range("a stream has no negative position or length");
    return static_cast<std::size_t>(value);
}

}  // namespace

MemoryStream::MemoryStream(std::shared_ptr<MemoryStreamPool> pool, std::size_t capacity)
    : m_pool(std::move(pool)), m_buffer(m_pool->Take(capacity)) {}

MemoryStream::~MemoryStream() {
    if (m_pool) m_pool->GiveBack(std::move(m_buffer));
}

void MemoryStream::SetPosition(std::int64_t position) {
    m_position = ToSize(position);
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    if (origin == SeekOrigin::Current) offset += Position();
    if (origin == SeekOrigin::End) offset += Length();
    SetPosition(offset);
    return offset;
}

void MemoryStream::SetLength(std::int64_t length) {
    Reserve(ToSize(length));
    m_length = ToSize(length);
    m_position = std::min(m_position, m_length);
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> buffer) {
    const ByteView remaining = Remaining();
    const std::size_t count = std::min(buffer.size(), remaining.size());
    std::copy_n(remaining.begin(), count, buffer.begin());
    m_position += count;
    return count;
}

void MemoryStream::Write(ByteView bytes) {
    if (bytes.empty()) return;
    Reserve(m_position + bytes.size());
    std::memmove(&m_buffer[m_position], bytes.data(), bytes.size());
    m_position += bytes.size();
    m_length = std::max(m_length, m_position);
}

void MemoryStream::Assign(ByteView bytes) {
    // Setting the length to 0 moves no bytes, and a part of this stream never exceeds its
    // capacity, so no new buffer is taken and `memmove` copes with the overlap.
    SetLength(0);
    Write(bytes);
    m_position = 0;
}

ByteView MemoryStream::Remaining() const {
    return Content().subspan(std::min(m_position, m_length));
}

void MemoryStream::Reserve(std::size_t capacity) {
    if (capacity <= Capacity()) return;
    // Without a pool, a 256-byte buffer that needs 300 grows to 512. Doubling keeps a run of small
    // writes from copying the content each time.
    Bytes larger =
        m_pool ? m_pool->Take(capacity) : Bytes(std::max({capacity, 2 * Capacity(), smallestGrowth}));
    // The whole buffer is copied, as bytes past the length may have been filled through
    // `GetBuffer`.
    std::ranges::copy(m_buffer, larger.begin());
    m_buffer.swap(larger);
    if (m_pool) m_pool->GiveBack(std::move(larger));
}

}  // namespace Platform
