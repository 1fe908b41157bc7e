// Whole launches of the demo, with 2,000 more files of 512 MiB in all, against orvi-devserver. Every changed
// frame is drawn off-screen at 2400x1080, as a window would draw it. Fails when a target is missed.

#include <fmt/core.h>

#include <atomic>
#include <thread>

#include "bench_support.h"
#include "launch/flow/app_launch_manager.h"
#include "platform/core/log.h"
#include "platform/device/desktop/desktop_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/ui/renderer.h"

using namespace Bench;
using namespace Platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Figures {
    double frames = 0;
    double seconds = 0;
    std::int64_t downloadedBytes = 0;
    int downloadFrames = 0;
    FrameTimer::SlowFrame slowDownloadFrame;
};

void PrepareDemo() {
    fs::copy(ProgramFolder() / "../../demo", ".", fs::copy_options::recursive);
    WriteRandomFiles("content/DefaultPackage/Bulk", MixedSizes(2000, 512 * mebibyte));
    PackTool(
        "build --key keys/private.pem --package DefaultPackage --version 3 --src content/DefaultPackage "
        "--out cdn");
    fs::remove_all("content");
    // The log is created here because fs::is_empty throws for a file that does not exist, and the
    // server's shell may not have opened it yet.
    Join(StartShell("sync -f cdn && touch server.log"));

    // Limited to 100 MB/s, so that the download lasts for a few hundred frames.
    StartShell(
        fmt::format("exec '{}/orvi-devserver' --app app --point app --cdn cdn --free-ports --bandwidth "
                    "100000 >server.log",
                    ProgramFolder().string()));
    // The server's first output is taken as the sign that it is ready. It is not joined: the
    // signal set in Fork ends it with this program.
    for (const auto start = Watch::now(); fs::is_empty("server.log"); std::this_thread::sleep_for(10ms)) {
        if (SecondsSince(start) > 10) throw std::runtime_error("the server did not start");
    }
}

Figures Launch() {
    // Static, so that the sink can use it without a capture and it stays valid after Launch
    // returns with the sink still set.
    static std::atomic<bool> gameIsRunning;
    Log::SetSink([](Log::Level, std::string_view line) {
        // The whole line has to match, build number included; otherwise the loop below runs into
        // its limit of 300 s.
        if (line == "GameClient ready build=2") gameIsRunning = true;
    });
    Engine engine({.appFolder = "app",
                   .dataFolder = "data",
                   .settings = Settings::Load("app/settings.json"),
                   .device = {.systemMemoryMb = 8192}});
    ProvideDesktopServices();
    Renderer renderer;
    // Holds the renderer by reference, so no frame may be stepped after the renderer is gone.
    engine.drawPhase.Add([&] { renderer.Draw(UiFrame::Compose()); });
    GetScene().Load(Resources::LoadTemplate("LaunchScene").value());

    Figures figures;
    // Two timers keep the frames before and after the download out of its percentile.
    FrameTimer downloading, other;
    const auto start = Watch::now();
    while (!gameIsRunning) {
        if (SecondsSince(start) > 300) throw std::runtime_error("the game did not start");
        const auto data = Patch::AppLaunchManager::Instance()->GetPatchDataObj();
        // Read before the step, so a frame counts by the state in which it starts. There may be no
        // patch data yet, which counts as not downloading.
        const bool inDownload = data && data->patchState() == Patch::PatchState::Download;
        (inDownload ? downloading : other).Step();
        figures.downloadFrames += inDownload;
        // Replaced, not added up, so the last known value remains when the patch data goes away.
        if (data) figures.downloadedBytes = data->currentDownloadBytes();
    }
    figures.seconds = SecondsSince(start);
    figures.frames = static_cast<double>(GetTime().FrameCount());
    // Quantile needs at least one value, and a cached launch may have no download frames; the
    // figures then stay 0.
    if (figures.downloadFrames > 0) figures.slowDownloadFrame = downloading.Percentile99();
    return figures;
}

/// In a process of its own, as a launcher runs once in a process.
Figures MeasureLaunch() {
    // The "data" folder is not cleared between calls, so the first launch fills the cache and the
    // later ones start from it.
    const SharedWithChildren<Figures> figures;
    Join(Fork([&] { *figures = Launch(); }));
    return *figures;
}

}  // namespace

// The first launch has to be the one that downloads, and its figures are reported before the
// cached rounds begin.
int main() try {
    const ScratchFolder folder;
    PrepareDemo();
    Report report;

    const Figures update = MeasureLaunch();
    report.Line(fmt::format("downloading {} MiB in {} frames: 99th percentile of a frame's work, ms",
                            update.downloadedBytes / mebibyte, update.downloadFrames),
                update.slowDownloadFrame.ms, 8);
    report.Line("  the same in processor time, ms", update.slowDownloadFrame.processorMs, 8);

    std::vector<double> frames, seconds;
    for (int round = 0; round < 5; ++round) {
        const Figures cached = MeasureLaunch();
        // Such a launch would not measure the cached case.
        if (cached.downloadedBytes != 0) throw std::runtime_error("a later launch downloaded again");
        frames.push_back(cached.frames);
        seconds.push_back(cached.seconds);
    }
    // A share of 1 picks the slowest round, so a single launch of more than 30 frames, half a
    // second at 60 a second, misses the target.
    report.Line(fmt::format("2,000 files cached: frames until the game runs ({:.2f} s; worst of five)",
                            Quantile(seconds, 1)),
                Quantile(frames, 1), 30);
    return report.Missed() ? 1 : 0;
} catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
}
