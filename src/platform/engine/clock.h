// Where the engine gets the time from. Tests hand it a clock that they move by hand.
#pragma once

#include <chrono>
#include <cstdint>

namespace Platform {

class Clock {
public:
    virtual ~Clock() = default;

    /// Seconds from an arbitrary start; never goes back.
    virtual double MonotonicSeconds() const = 0;
    /// The device's calendar time in whole seconds since 1970, UTC.
    virtual std::int64_t UnixSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    double MonotonicSeconds() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    std::int64_t UnixSeconds() const override {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::floor<std::chrono::seconds>(now).count();
    }
};

}  // namespace Platform
