// A growable stream in memory. One thread to an object, and to the pool that it came from.
#pragma once

#include <memory>

#include "platform/net/stream.h"

namespace Platform {

class MemoryStreamPool;

/// A negative position or length throws `std::out_of_range`.
class MemoryStream final : public Stream {
public:
    explicit MemoryStream(std::size_t capacity = 0) : m_buffer(capacity) {}
    /// Takes its buffers from `pool`, and gives them back.
    MemoryStream(std::shared_ptr<MemoryStreamPool> pool, std::size_t capacity);
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() override;

    bool CanRead() const override { return true; }
    bool CanSeek() const override { return true; }
    bool CanWrite() const override { return true; }

    std::int64_t Length() const override { return static_cast<std::int64_t>(m_length); }
    std::int64_t Position() const override { return static_cast<std::int64_t>(m_position); }
    void SetPosition(std::int64_t position) override;
    std::size_t Capacity() const { return m_buffer.size(); }

    void Flush() override {}
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    /// Clears nothing, so `GetBuffer` may be filled first and the length set afterwards.
    void SetLength(std::int64_t length) override;

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(ByteView bytes) override;
    /// Makes `bytes`, which may be a part of this stream, the whole content, with the position at 0.
    void Assign(ByteView bytes);

    /// The whole array, which may be longer than the content. These views hold until the stream grows.
    std::span<std::uint8_t> GetBuffer() { return m_buffer; }
    ByteView Content() const { return ByteView(m_buffer).first(m_length); }
    /// From the position to the end.
    ByteView Remaining() const;

private:
    void Reserve(std::size_t capacity);

    std::shared_ptr<MemoryStreamPool> m_pool;
    Bytes m_buffer;
    std::size_t m_length = 0;
    std::size_t m_position = 0;
};

}  // namespace Platform
