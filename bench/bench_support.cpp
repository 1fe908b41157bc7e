/*
 * Runs work in forked processes, writes repeatable test files, and times and judges engine frames.
 * The process helpers rest on Fork: StartShell starts a shell through it, PackTool waits for such
 * a shell with Join, and Join turns a child's failure into an exception. ScratchFolder moves the
 * whole process into a new folder, which children inherit, so relative paths lead there. Both
 * random generators have fixed seeds, so each run gets the same sizes and bytes.
 */
#include "bench_support.h"

#include <fmt/core.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <numeric>
#include <random>
#include <thread>

#include "platform/core/file.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

using namespace Platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace Bench {

double SecondsSince(Watch::time_point start) {
    return std::chrono::duration<double>(Watch::now() - start).count();
}

static double ThreadSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Picks the nearest rank without interpolating: for five values a share of 0.5 gives index 2, the
// median, and a share of 1 gives the largest. The values must not be empty.
double Quantile(std::vector<double> values, double share) {
    std::ranges::sort(values);
    return values[static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)))];
}

pid_t Fork(const std::function<void()>& work) {
    // Text left in the buffer would be copied into the child and could be printed twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot start a process");
    if (child > 0) return child;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int status = 1;
    Log::Guard("a child process", [&] {
        work();
        status = 0;
    });
    // Leaves without running destructors copied from the parent, such as that of a ScratchFolder
    // still in use.
    _exit(status);
}

std::string ReadWholeLines(const fs::path& file) {
    // The process that writes it may not have made it yet.
    if (!fs::exists(file)) return "";
    std::string text = ReadFileText(file);
    // Without a newline rfind gives npos, and npos + 1 is 0, so nothing is left.
    text.resize(text.rfind('\n') + 1);
    return text;
}

pid_t StartShell(const std::string& command) {
    return Fork([&] {
        execlp("sh", "sh", "-c", command.c_str(), nullptr);
        throw std::runtime_error("cannot run sh");
    });
}

double Join(pid_t child) {
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || status != 0)
        throw std::runtime_error("a child process failed");
    // Linux counts ru_maxrss in KiB: 100,000 of them are 102.4 MB.
    return static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
}

Sizes MixedSizes(std::size_t count, std::size_t total) {
    std::mt19937 random(1);
    std::vector<double> weights(count);
    for (double& weight : weights) weight = std::exp2(std::uniform_real_distribution(0.0, 11.0)(random));
    const double scale = static_cast<double>(total) / std::reduce(weights.begin(), weights.end());
    Sizes sizes;
    for (const double weight : weights) sizes.push_back(static_cast<std::size_t>(weight * scale));
    // Rounding down loses up to a byte a file. The last file makes up for it, so the sum is
    // exactly the total; this needs a count of at least 1.
    sizes.back() += total - std::reduce(sizes.begin(), sizes.end());
    return sizes;
}

void WriteRandomFiles(const fs::path& folder, const Sizes& sizes) {
    fs::create_directories(folder);
    std::mt19937_64 random(2);
    std::vector<std::uint64_t> block(mebibyte / 8);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        File file(folder / fmt::format("asset-{}.bin", i), File::Mode::Replace);
        for (std::size_t left = sizes[i]; left > 0;) {
            const std::size_t count = std::min(left, mebibyte);
            // Rounds up to whole words, so 13 bytes take two. Without std::ref the generator would
            // be copied and each block would start with the same numbers.
            std::generate_n(block.begin(), (count + 7) / 8, std::ref(random));
            file.Write({reinterpret_cast<const std::uint8_t*>(block.data()), count});
            left -= count;
        }
    }
}

fs::path ProgramFolder() {
    return fs::canonical("/proc/self/exe").parent_path();
}

void PackTool(const std::string& arguments) {
    Join(StartShell(fmt::format("'{}/orvi-pack' {} >/dev/null", ProgramFolder().string(), arguments)));
}

ScratchFolder::ScratchFolder() : m_path(fs::temp_directory_path() / fmt::format("orvi-bench-{}", getpid())) {
    fs::create_directory(m_path);
    fs::current_path(m_path);
}

ScratchFolder::~ScratchFolder() {
    fs::remove_all(m_path);
}

void FrameTimer::Step() {
    // The first call finds a deadline long past and does not wait. A late frame is not made up
    // for, since the next start is read from the clock.
    std::this_thread::sleep_until(m_frameStart + 1'000'000us / 60);
    m_frameStart = Watch::now();
    const double processorStart = ThreadSeconds();
    GetEngine().Step();
    m_processorMs.push_back((ThreadSeconds() - processorStart) * 1000);
    m_ms.push_back(SecondsSince(m_frameStart) * 1000);
}

FrameTimer::SlowFrame FrameTimer::Percentile99() const {
    return {Quantile(m_ms, 0.99), Quantile(m_processorMs, 0.99)};
}

void Report::Line(std::string_view what, double figure, double limit) {
    fmt::print("{:<72} {:8.2f}  (at most {}){}\n", what, figure, limit, figure <= limit ? "" : "  MISSED");
    m_missed |= figure > limit;
}

}  // namespace Bench
