// A sequence of bytes that is read and written at a position. One thread to an object.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

#include "platform/core/bytes.h"

namespace Platform {

/// From an operation that an interface names and this kind of object does not offer.
struct NotImplementedError : std::logic_error {
    using std::logic_error::logic_error;
};

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;

    virtual bool CanRead() const = 0;
    virtual bool CanSeek() const = 0;
    virtual bool CanWrite() const = 0;

    virtual std::int64_t Length() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;

    virtual void Flush() = 0;
    /// Gives the new position.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void SetLength(std::int64_t length) = 0;

    /// The count read, which may be less than there is room for; 0 at the end.
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    virtual void Write(ByteView bytes) = 0;
};

}  // namespace Platform
