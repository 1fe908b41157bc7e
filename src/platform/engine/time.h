// Game time and real time, in seconds. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/engine/clock.h"

namespace Platform {

class Time {
public:
    /// A longer frame counts as this much game time, so that a hitch does not skip the game ahead.
    static constexpr double maxDeltaTime = 1.0 / 3;

    explicit Time(std::shared_ptr<const Clock> clock)
        : m_clock(std::move(clock)), m_start(m_clock->MonotonicSeconds()) {}

    /// Scaled time since the start, as of the beginning of this frame.
    double GameTime() const { return m_gameTime; }
    /// The game time that passed between the previous frame and this one.
    float DeltaTime() const { return m_deltaTime; }
    /// Unscaled time since the start, read now.
    double RealTime() const { return m_clock->MonotonicSeconds() - m_start; }
    std::int64_t UnixSeconds() const { return m_clock->UnixSeconds(); }
    /// 0 before the first frame.
    std::int64_t FrameCount() const { return m_frameCount; }

    /// Game seconds to a real second; 0 pauses the game.
    float timeScale = 1;

private:
    friend class Engine;

    void BeginFrame() {
        const double now = RealTime();
        const double delta = std::min(now - m_frameStart, maxDeltaTime) * timeScale;
        m_frameStart = now;
        m_deltaTime = static_cast<float>(delta);
        m_gameTime += delta;
        ++m_frameCount;
    }

    std::shared_ptr<const Clock> m_clock;
    double m_start;
    double m_frameStart = 0;
    double m_gameTime = 0;
    float m_deltaTime = 0;
    std::int64_t m_frameCount = 0;
};

Time& GetTime();

}  // namespace Platform
