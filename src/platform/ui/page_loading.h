// What the parts of a page's load share: the clock that its deadlines are set by, and how a step of it
// fails. Internal to the page renderer. Any thread.
#pragma once

#include <fmt/core.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace Platform::PageLoading {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

/// Something that the program did wrong, after which it is stopped.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The program has closed its end, so it is most likely ending.
struct Closed : Failure {
    Closed() : Failure("closed its channel") {}
};

/// The view has gone, so nobody waits for the page any more.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("the view has gone") {}
};

/// "3 s", "0.5 s".
inline std::string Seconds(std::chrono::milliseconds time) {
    return fmt::format("{:g} s", std::chrono::duration<double>(time).count());
}

}  // namespace Platform::PageLoading
