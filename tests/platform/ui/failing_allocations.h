// Memory that runs out on purpose, and memory held at once. This test program replaces the global `operator
// new` and `delete` (with `malloc` and `free` beneath, so the sanitizers still see every block): while a
// `FailingAllocations` lives, each allocation of at least `smallest` bytes on a thread of that name throws
// `std::bad_alloc`, as it would on a phone whose memory is spent. Other threads, and smaller blocks, are not
// touched, so the test itself, its servers and the frames go on. While `LargeBlocks` lives, it notes the
// most that large blocks, on any thread, held at once.
#pragma once

#include <cstddef>
#include <string_view>

namespace Testing {

class FailingAllocations {
public:
    /// `thread` as the system names it: at most 15 bytes.
    FailingAllocations(std::string_view thread, std::size_t smallest);
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
    ~FailingAllocations();

    /// How many have failed since it was made.
    int Failures() const;
};

class LargeBlocks {
public:
    /// Counts the blocks of at least `smallest` bytes made from now on, until they are freed or this goes.
    explicit LargeBlocks(std::size_t smallest);
    LargeBlocks(const LargeBlocks&) = delete;
    LargeBlocks& operator=(const LargeBlocks&) = delete;
    ~LargeBlocks();

    /// The most bytes that they held at once so far.
    std::size_t Peak() const;
    /// How many have been made so far.
    int Made() const;
};

}  // namespace Testing
