/*
 * Hands out blocks of one size from a stack of returned ones, and makes larger buffers anew each
 * time.
 */
#include "platform/net/memory_stream_pool.h"

#include <fmt/core.h>

#include <stdexcept>
#include <utility>

namespace Platform {

Bytes MemoryStreamPool::Take(std::size_t size) {
    if (size > m_sizes.maximumBuffer) {
        throw std::length_error(
            fmt::format("a pooled stream holds at most {} bytes, not {}", m_sizes.maximumBuffer, size));
    }
    if (size > m_sizes.block) {
        const std::size_t step = m_sizes.largeBufferMultiple;
        // Rounds up: with a multiple of 1,000, a size of 2,500 gives 3,000. `maximumBuffer` limits
        // the request, not this result.
        return Bytes((size + step - 1) / step * step);
    }
    if (m_blocks.empty()) return Bytes(m_sizes.block);
    Bytes block = std::move(m_blocks.back());
    m_blocks.pop_back();
    return block;
}

void MemoryStreamPool::GiveBack(Bytes buffer) {
    if (buffer.size() == m_sizes.block) m_blocks.push_back(std::move(buffer));
}

}  // namespace Platform
