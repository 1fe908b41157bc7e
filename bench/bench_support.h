// What the benchmarks of whole updates share: child processes, test content, frame timing and the report.
#pragma once

#include <sys/mman.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Bench {

using Watch = std::chrono::steady_clock;
using Sizes = std::vector<std::size_t>;

inline constexpr std::size_t mebibyte = 1 << 20;

double SecondsSince(Watch::time_point start);
double Quantile(std::vector<double> values, double share);

/// Runs `work` in a child process, which ends with this one at the latest.
pid_t Fork(const std::function<void()>& work);
pid_t StartShell(const std::string& command);
/// Gives the child's peak memory in MB. Throws if it failed.
double Join(pid_t child);

/// A plain record through which a child process hands its figures back.
template <typename T>
class SharedWithChildren {
public:
    SharedWithChildren() = default;
    SharedWithChildren(const SharedWithChildren&) = delete;
    ~SharedWithChildren() { munmap(m_value, sizeof(T)); }

    T& operator*() const { return *m_value; }
    T* operator->() const { return m_value; }

private:
    T* m_value =
        static_cast<T*>(mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
};

/// The whole lines of a file that another process may still be writing: up to and including its last
/// newline, since a program writes through its buffers in pieces of their size, not of its lines. None
/// while the file is not there yet.
std::string ReadWholeLines(const std::filesystem::path& file);

/// Where this build's programs are.
std::filesystem::path ProgramFolder();
void PackTool(const std::string& arguments);

/// From about 1 kB to 2 MB, with as many files in each power of two.
Sizes MixedSizes(std::size_t count, std::size_t total);
void WriteRandomFiles(const std::filesystem::path& folder, const Sizes& sizes);

/// The working folder while it lives.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();

private:
    std::filesystem::path m_path;
};

/// Steps the engine at 60 frames a second and notes how long each frame works.
class FrameTimer {
public:
    struct SlowFrame {
        /// Also holds any time for which a busy machine kept the thread waiting.
        double ms = 0;
        double processorMs = 0;
    };

    void Step();
    SlowFrame Percentile99() const;

private:
    Watch::time_point m_frameStart;
    std::vector<double> m_ms;
    std::vector<double> m_processorMs;
};

class Report {
public:
    void Line(std::string_view what, double figure, double limit);
    bool Missed() const { return m_missed; }

private:
    bool m_missed = false;
};

}  // namespace Bench
