// Reuses the buffers of memory streams. A pool and its streams belong to a single thread.
#pragma once

#include <vector>

#include "platform/core/bytes.h"

namespace Platform {

class MemoryStreamPool {
public:
    struct Sizes {
        /// The smallest buffer. Only buffers of this size are kept for reuse.
        std::size_t block;
        /// A larger buffer is a multiple of this.
        std::size_t largeBufferMultiple;
        std::size_t maximumBuffer;
    };

    explicit MemoryStreamPool(const Sizes& sizes) : m_sizes(sizes) {}

    /// A buffer of at least `size` bytes, with any content. Throws `std::length_error` above the maximum.
    Bytes Take(std::size_t size);
    void GiveBack(Bytes buffer);

private:
    Sizes m_sizes;
    std::vector<Bytes> m_blocks;
};

}  // namespace Platform
