/*
 * Runs an engine on temporary folders and a clock that `Step` moves by hand. `Restart` builds the
 * engine, for the constructor as well. `Step` moves the time and then runs one frame; `Advance`,
 * `StepUntil` and `Await` repeat it. Waiting for a condition is bounded by real time, through
 * `Eventually`, not by the engine's clock.
 */
#include "support/test_engine.h"

#include <time.h>

#include <chrono>
#include <thread>

#include "platform/engine/services.h"
#include "platform/engine/template.h"

using namespace Platform;
using namespace std::chrono_literals;

namespace Testing {

bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + longestWait;
    // The condition comes before the deadline, so it is checked at least once, and again after the
    // last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(500us);  // leaves the processor to whoever is being waited for
    }
    return true;
}

double ThreadProcessorSeconds() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

TestEngine::TestEngine(const Adjust& adjust) {
    Restart(adjust);
}

void TestEngine::Restart(const Adjust& adjust) {
    // The old engine goes first, so that two never overlap; the folders and the clock stay.
    m_engine.reset();
    EngineOptions options{
        .appFolder = appFolder.Path(),
        .dataFolder = dataFolder.Path(),
        .settings = Settings::Parse(R"({"version": "1.0.0", "platform": "android", "timeServers": []})"),
        .device = {.operatingSystem = "Test OS",
                   .processorType = "Test CPU",
                   .processorCount = 8,
                   .systemMemoryMb = 8192,
                   .reachability = NetworkReachability::ViaLocalAreaNetwork},
        .clock = clock,
        .openUrl = [this](const std::string& url) { openedUrls.push_back(url); }};
    // Comes after the defaults, so that it can replace them.
    if (adjust) adjust(options);
    m_engine.emplace(std::move(options));
    GetServices().Provide<PageRenderer::Limits>(std::make_shared<PageRenderer::Limits>(rendererLimits));
}

void TestEngine::Step(double seconds) {
    clock->seconds += seconds;
    m_engine->Step();
}

void TestEngine::Advance(double seconds) {
    // Runs whole frames, so it may pass `end`: with frames of 0.4 s, advancing by 1 s takes three.
    for (const double end = clock->seconds + seconds; clock->seconds < end;) Step();
}

bool TestEngine::StepUntil(const std::function<bool()>& condition, double secondsPerFrame) {
    // A condition that holds already costs no frame.
    return condition() || Eventually([&] {
               Step(secondsPerFrame);
               return condition();
           });
}

bool TestEngine::Await(const std::shared_ptr<const Operation>& operation) {
    return StepUntil([&] { return operation->IsDone(); });
}

void TestEngine::WriteResource(const std::string& name, std::string_view text) const {
    WriteFile(appFolder / "resources" / (name + ".json"), text);
}

SceneObject& TestEngine::Instantiate(std::string_view text) {
    return GetScene().Instantiate(Template("test.json", text));
}

}  // namespace Testing
