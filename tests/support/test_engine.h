// A real engine in temporary folders, on a clock that only the test moves.
//
// No verdict may depend on how busy the machine is. Its page renderers therefore have a minute to start, for
// each answer and for each file, and two for a page, far more than any page of a test takes; a test that
// meets a limit sets a short one in the services itself, before the renderer starts. The launchers that
// end-to-end tests run cannot be given limits: they keep the defaults, which a build with sanitizers
// stretches by its slowdown (`PageRenderer::slowdown`).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/ui/page_renderer.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace Testing {

struct ManualClock final : Platform::Clock {
    double MonotonicSeconds() const override { return seconds; }
    std::int64_t UnixSeconds() const override { return unixStart + static_cast<std::int64_t>(seconds); }

    double seconds = 0;
    std::int64_t unixStart = 1'700'000'000;
};

/// How long a test waits for what must happen before it calls it a failure: far more than anything takes
/// here, even in a build with sanitizers on a machine that other work keeps busy many times over. Only a
/// failing test waits it out.
inline constexpr std::chrono::seconds longestWait{150};

/// Waits for something that another thread or process does. False after `longestWait`.
[[nodiscard]] bool Eventually(const std::function<bool()>& condition);

/// The processor time that the calling thread has used, in seconds. Unlike the time on the wall, it hardly
/// grows while other work keeps the machine busy, so it can tell one way of doing something from a far
/// costlier one.
double ThreadProcessorSeconds();

/// An Android phone with 8 GB, a 2400x1080 screen, application version 1.0.0 and no time servers.
class TestEngine {
public:
    using Adjust = std::function<void(Platform::EngineOptions&)>;

    /// A power of two, so that sums of frame times are exact.
    static constexpr double frameSeconds = 1.0 / 64;
    /// Those of its page renderers.
    static constexpr Platform::PageRenderer::Limits rendererLimits{.answer = std::chrono::minutes(1),
                                                                   .start = std::chrono::minutes(1),
                                                                   .load = std::chrono::minutes(2),
                                                                   .file = std::chrono::minutes(1),
                                                                   .fileStall = std::chrono::minutes(1)};

    explicit TestEngine(const Adjust& adjust = {});

    /// Ends the engine and starts another on the same folders, as the next run of the application would.
    void Restart(const Adjust& adjust = {});

    /// Moves the clock on and runs one frame.
    void Step(double seconds = frameSeconds);
    /// Runs frames until that much time has passed.
    void Advance(double seconds);
    /// Runs frames until `condition` holds, for work that waits on a real socket, file or thread. With the
    /// default the clock stands still meanwhile, so no timer can fire because the machine is busy.
    [[nodiscard]] bool StepUntil(const std::function<bool()>& condition, double secondsPerFrame = 0);
    [[nodiscard]] bool Await(const std::shared_ptr<const Platform::Operation>& operation);

    /// Ships "<name>.json" with the application.
    void WriteResource(const std::string& name, std::string_view text) const;
    /// Creates an object from template text.
    Platform::SceneObject& Instantiate(std::string_view text);

    /// A component on a new object of its own.
    template <typename T>
    T& Add(std::string objectName = "Object") {
        return Platform::GetScene().Create(std::move(objectName)).AddComponent<T>();
    }

    LogCapture log;
    TempDir appFolder;
    TempDir dataFolder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<std::string> openedUrls;

private:
    std::optional<Platform::Engine> m_engine;
};

}  // namespace Testing
