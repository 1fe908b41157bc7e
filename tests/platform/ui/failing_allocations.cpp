/*
 * Replaces the global operators new and delete, so that a test can make large allocations of one
 * named thread fail and can measure how much memory large blocks take at once. Each new goes
 * through Allocate, which first asks whether to fail and then notes the block; each delete goes
 * through Free, which strikes it off again. The FailingAllocations and LargeBlocks objects only
 * switch this global state on and off, so no more than one of each may be active. Code on these
 * paths must not allocate through new itself, or it would call itself again.
 */
#include "failing_allocations.h"

#include <malloc.h>
#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Set last and read first: the release store in the constructor and the acquire load in Fails make
// sure that a thread which sees true also sees the size and the name.
std::atomic<bool> armed = false;
std::atomic<std::size_t> smallestFailing = 0;
std::atomic<int> failures = 0;
/// The thread's name, as `PR_GET_NAME` gives it, in two words that any thread may read at any time.
std::atomic<std::uint64_t> failingThread[2] = {0, 0};

// The parameters are references to arrays, so `sizeof name` is the full 16 bytes and not the size
// of a pointer.
void ReadName(const char (&name)[16], std::uint64_t (&words)[2]) {
    std::memcpy(words, name, sizeof name);
}

// Runs for every allocation of the program, so the cheap tests come first and the thread's name is
// asked for only when the size qualifies. Only allocations that are made to fail are counted.
bool Fails(std::size_t size) {
    if (!armed.load(std::memory_order_acquire) || size < smallestFailing.load(std::memory_order_relaxed))
        return false;
    // Zeroed like the constructor's buffer, because the comparison covers all 16 bytes, including
    // those after the end of the name.
    char name[16] = {};
    prctl(PR_GET_NAME, name);
    std::uint64_t words[2];
    ReadName(name, words);
    if (words[0] != failingThread[0] || words[1] != failingThread[1]) return false;
    ++failures;
    return true;
}

/// The large blocks that live, in a table that needs no allocation of its own, under a lock that none needs
/// either.
struct LargeBlockTable {
    struct Entry {
        void* block = nullptr;
        std::size_t size = 0;
    };

    // Spins instead of sleeping, which is fine for the short scans of the table that it guards.
    void Lock() {
        while (busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    void Unlock() { busy.clear(std::memory_order_release); }

    std::atomic<bool> counting = false;
    std::atomic<std::size_t> smallest = 0;
    std::atomic_flag busy;
    // A free entry has a null block. While all 256 are taken, a further block is left out of the
    // sums and of the count.
    Entry entries[256];
    std::size_t held = 0;
    // The highest value that `held` has reached. With blocks of 3 and 2 MB alive, then the first
    // freed and one of 1 MB made, `held` ends at 3 MB and `peak` stays at 5 MB.
    std::size_t peak = 0;
    // Counts blocks ever noted, so freeing one does not lower it.
    int made = 0;
};

LargeBlockTable largeBlocks;

// Takes the size that was asked for, before any rounding. A null block, from an allocation that
// really failed, is ignored.
void NoteMade(void* block, std::size_t size) {
    if (!block || !largeBlocks.counting.load(std::memory_order_acquire) ||
        size < largeBlocks.smallest.load(std::memory_order_relaxed))
        return;
    largeBlocks.Lock();
    for (LargeBlockTable::Entry& entry : largeBlocks.entries) {
        if (entry.block) continue;
        entry = {block, size};
        largeBlocks.held += size;
        largeBlocks.peak = std::max(largeBlocks.peak, largeBlocks.held);
        ++largeBlocks.made;
        break;
    }
    largeBlocks.Unlock();
}

// Many forms of delete are not told the size, so the allocator is asked. Its answer is at least
// the size requested, so no noted block is passed over; the exact amount comes from the entry. A
// block from before the counting has no entry and changes nothing.
void NoteFreed(void* block) {
    if (!block || !largeBlocks.counting.load(std::memory_order_acquire) ||
        malloc_usable_size(block) < largeBlocks.smallest.load(std::memory_order_relaxed))
        return;
    largeBlocks.Lock();
    for (LargeBlockTable::Entry& entry : largeBlocks.entries) {
        if (entry.block != block) continue;
        largeBlocks.held -= entry.size;
        entry = {};
        break;
    }
    largeBlocks.Unlock();
}

void* Allocate(std::size_t size, std::size_t alignment = 0) {
    if (Fails(size)) return nullptr;
    // The operators must give a real address even for size 0, but malloc(0) may return null, which
    // would look like a failure.
    if (size == 0) size = 1;
    // aligned_alloc is given a multiple of the alignment: 100 bytes aligned to 64 become (100 +
    // 63) / 64 * 64 = 128.
    void* const block = alignment == 0
                            ? std::malloc(size)
                            : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    NoteMade(block, size);
    return block;
}

void Free(void* block) {
    // Before the release, since the block's size can be read only while it is alive, and since
    // another thread may get the same address right after it.
    NoteFreed(block);
    std::free(block);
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
    // A name has at most 15 characters, which leaves room for the closing zero. Throwing here
    // leaves the settings of an active object untouched.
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
    // Clearing the flag is enough, as the next constructor sets everything else anew.
    armed = false;
}

int FailingAllocations::Failures() const {
    return failures;
}

LargeBlocks::LargeBlocks(std::size_t smallest) {
    // A second counter would reset the sums of the first.
    if (largeBlocks.counting) throw std::logic_error("large blocks are counted already");
    largeBlocks.Lock();
    // Blocks freed while nothing was counted are still in the table, and their addresses may have
    // been given out again.
    std::fill(std::begin(largeBlocks.entries), std::end(largeBlocks.entries), LargeBlockTable::Entry{});
    largeBlocks.held = largeBlocks.peak = 0;
    largeBlocks.made = 0;
    largeBlocks.smallest = smallest;
    largeBlocks.Unlock();
    // Switched on only after the table and the limit are ready, so no thread notes a block under
    // old settings.
    largeBlocks.counting.store(true, std::memory_order_release);
}

LargeBlocks::~LargeBlocks() {
    largeBlocks.counting = false;
}

std::size_t LargeBlocks::Peak() const {
    // The sums are plain numbers that other threads change under this lock, so reading them needs
    // it too.
    largeBlocks.Lock();
    const std::size_t peak = largeBlocks.peak;
    largeBlocks.Unlock();
    return peak;
}

int LargeBlocks::Made() const {
    largeBlocks.Lock();
    const int made = largeBlocks.made;
    largeBlocks.Unlock();
    return made;
}

}  // namespace Testing

// Every form, so that no block is freed by another allocator than the one that made it.
void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
// The nothrow forms hand on the null that the others turn into std::bad_alloc.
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
// The forms for aligned blocks can share this path, because std::free takes blocks from malloc and
// aligned_alloc alike.
void operator delete(void* block) noexcept {
    Free(block);
}
void operator delete[](void* block) noexcept {
    Free(block);
}
void operator delete(void* block, std::size_t /*size*/) noexcept {
    Free(block);
}
void operator delete[](void* block, std::size_t /*size*/) noexcept {
    Free(block);
}
void operator delete(void* block, const std::nothrow_t& /*unused*/) noexcept {
    Free(block);
}
void operator delete[](void* block, const std::nothrow_t& /*unused*/) noexcept {
    Free(block);
}
void operator delete(void* block, std::align_val_t /*alignment*/) noexcept {
    Free(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/) noexcept {
    Free(block);
}
// The size given here is not needed: what was noted when the block was made is what gets
// subtracted.
void operator delete(void* block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    Free(block);
}
void operator delete[](void* block, std::size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    Free(block);
}
void operator delete(void* block, std::align_val_t /*alignment*/, const std::nothrow_t& /*unused*/) noexcept {
    Free(block);
}
void operator delete[](void* block, std::align_val_t /*alignment*/,
                       const std::nothrow_t& /*unused*/) noexcept {
    Free(block);
}
