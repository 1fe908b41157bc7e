#include "failing_allocations.h"

#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

std::atomic<bool> armed = false;
std::atomic<std::size_t> smallestFailing = 0;
std::atomic<int> failures = 0;
/// The thread's name, as `PR_GET_NAME` gives it, in two words that any thread may read at any time.
std::atomic<std::uint64_t> failingThread[2] = {0, 0};

void ReadName(const char (&name)[16], std::uint64_t (&words)[2]) {
    std::memcpy(words, name, sizeof name);
}

bool Fails(std::size_t size) {
    if (!armed.load(std::memory_order_acquire) || size < smallestFailing.load(std::memory_order_relaxed))
        return false;
    char name[16] = {};
    prctl(PR_GET_NAME, name);
    std::uint64_t words[2];
    ReadName(name, words);
    if (words[0] != failingThread[0] || words[1] != failingThread[1]) return false;
    ++failures;
    return true;
}

void* Allocate(std::size_t size, std::size_t alignment = 0) {
    if (Fails(size)) return nullptr;
    if (size == 0) size = 1;
    if (alignment == 0) return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
    void* const block = Allocate(size, alignment);
    if (!block) throw std::bad_alloc();
    return block;
}

}  // namespace

namespace Testing {

FailingAllocations::FailingAllocations(std::string_view thread, std::size_t smallest) {
    char name[16] = {};
    if (armed || thread.size() >= sizeof name)
        throw std::logic_error("allocations fail already, or the thread's name is too long");
    std::copy(thread.begin(), thread.end(), name);
    std::uint64_t words[2];
    ReadName(name, words);
    failingThread[0] = words[0];
    failingThread[1] = words[1];
    smallestFailing = smallest;
    failures = 0;
    armed.store(true, std::memory_order_release);
}

FailingAllocations::~FailingAllocations() {
    armed = false;
}

int FailingAllocations::Failures() const {
    return failures;
}

}  // namespace Testing

// Every form, so that no block is freed by another allocator than the one that made it.
void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t& /*unused*/) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& /*unused*/) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t /*size*/) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t /*size*/) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t& /*unused*/) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t& /*unused*/) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t /*alignment*/) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t /*alignment*/, const std::nothrow_t& /*unused*/) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/,
                       const std::nothrow_t& /*unused*/) noexcept {
    std::free(block);
}
