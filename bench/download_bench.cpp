// A whole package update (version, signed manifest, verified files) from nginx on loopback, against curl's
// unverified parallel fetch of the same files. Each update runs at 60 frames a second in a process of its
// own, so that its peak memory can be read. Needs about 3 GB in the temporary folder. Fails when a target
// is missed.

#include <arpa/inet.h>
#include <fmt/core.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <numeric>
#include <random>
#include <thread>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/packages/file_names.h"
#include "platform/packages/package_manager.h"

using namespace Platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Watch = std::chrono::steady_clock;
using Sizes = std::vector<std::size_t>;

constexpr std::size_t mebibyte = 1 << 20;
constexpr int rounds = 5;

double SecondsSince(Watch::time_point start) {
    return std::chrono::duration<double>(Watch::now() - start).count();
}

double ThreadSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

double Quantile(std::vector<double> values, double share) {
    std::ranges::sort(values);
    return values[static_cast<std::size_t>(std::lround(share * static_cast<double>(values.size() - 1)))];
}

/// Runs `work` in a child process, which ends with this one at the latest.
pid_t Fork(const std::function<void()>& work) {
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
    _exit(status);
}

pid_t StartShell(const std::string& command) {
    return Fork([&] {
        execlp("sh", "sh", "-c", command.c_str(), nullptr);
        throw std::runtime_error("cannot run sh");
    });
}

/// Gives the child's peak memory in MB.
double Join(pid_t child) {
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || status != 0)
        throw std::runtime_error("a child process failed");
    return static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
}

/// The working folder while it lives.
struct ScratchFolder {
    ScratchFolder() {
        fs::create_directory(path);
        fs::current_path(path);
    }
    ~ScratchFolder() { fs::remove_all(path); }

    fs::path path = fs::temp_directory_path() / fmt::format("orvi-bench-{}", getpid());
};

int FreePort() {
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    auto* const generic = reinterpret_cast<sockaddr*>(&address);
    if (bind(probe, generic, size) != 0 || getsockname(probe, generic, &size) != 0)
        throw std::runtime_error("no free port");
    close(probe);
    return ntohs(address.sin_port);
}

/// Serves the folder "cdn".
class Nginx final : public IRemoteServices {
public:
    Nginx() {
        const std::string configuration = fmt::format(
            "daemon off; worker_processes auto; pid nginx.pid; events {{}}\n"
            "http {{ access_log off; sendfile on; keepalive_requests 100000;\n"
            "  client_body_temp_path t; proxy_temp_path t; fastcgi_temp_path t; uwsgi_temp_path t;\n"
            "  scgi_temp_path t; server {{ listen 127.0.0.1:{}; root cdn; }} }}\n",
            m_port);
        WriteFileAtomically("./nginx.conf", AsBytes(configuration));
        m_process = StartShell("PATH=$PATH:/usr/sbin; exec nginx -p \"$PWD\" -c nginx.conf -e stderr");
        const auto start = Watch::now();
        while (!fs::exists("nginx.pid")) {
            if (SecondsSince(start) > 10) throw std::runtime_error("nginx did not start");
            std::this_thread::sleep_for(10ms);
        }
    }
    ~Nginx() override {
        kill(m_process, SIGTERM);
        waitpid(m_process, nullptr, 0);
    }

    std::string GetRemoteMainURL(const std::string& name) const override {
        return fmt::format("http://127.0.0.1:{}/{}", m_port, name);
    }
    std::string GetRemoteFallbackURL(const std::string& name) const override {
        return GetRemoteMainURL(name);
    }

private:
    int m_port = FreePort();
    pid_t m_process;
};

/// From about 1 kB to 2 MB, with as many files in each power of two.
Sizes MixedSizes(std::size_t count, std::size_t total) {
    std::mt19937 random(1);
    std::vector<double> weights(count);
    for (double& weight : weights) weight = std::exp2(std::uniform_real_distribution(0.0, 11.0)(random));
    const double scale = static_cast<double>(total) / std::reduce(weights.begin(), weights.end());
    Sizes sizes;
    for (const double weight : weights) sizes.push_back(static_cast<std::size_t>(weight * scale));
    sizes.back() += total - std::reduce(sizes.begin(), sizes.end());
    return sizes;
}

void PackTool(const std::string& arguments) {
    Join(StartShell(fmt::format("'{}/orvi-pack' {} >/dev/null",
                                fs::canonical("/proc/self/exe").parent_path().string(), arguments)));
}

/// Makes "cdn" hold one package, of random files of these sizes.
void Publish(const Sizes& sizes) {
    fs::remove_all("cdn");
    fs::create_directory("src");
    std::mt19937_64 random(2);
    std::vector<std::uint64_t> block(mebibyte / 8);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        File file(fmt::format("src/asset-{}.bin", i), File::Mode::Replace);
        for (std::size_t left = sizes[i]; left > 0;) {
            const std::size_t count = std::min(left, mebibyte);
            std::generate_n(block.begin(), (count + 7) / 8, std::ref(random));
            file.Write({reinterpret_cast<const std::uint8_t*>(block.data()), count});
            left -= count;
        }
    }
    PackTool("build --key keys/private.pem --package Bench --version 1 --src src --out cdn");
    fs::remove_all("src");
    Join(StartShell("sync -f cdn"));  // or writing it back would disturb the first rounds
}

struct Figures {
    double seconds = 0;
    /// 99th percentiles. The first also holds any time for which a busy machine kept the thread waiting.
    double slowFrameMs = 0;
    double slowFrameCpuMs = 0;
    double peakMb = 0;
    double frames = 0;
    std::size_t files = 0;
};

Routine Update(std::shared_ptr<const Nginx> server, std::size_t* files) {
    const auto check = [](const Operation& operation) {
        if (!operation.Succeeded()) throw std::runtime_error(operation.Error());
    };
    AssetPackage& package = PackageManager::Initialize().CreatePackage("Bench");
    const PackageParameters parameters{PlayMode::Host, VerifyLevel::Low, VerifyLevel::Low, server};
    co_await package.Initialize(parameters);
    const auto request = package.RequestVersion(true, 60s);
    co_await request;
    check(*request);
    const auto manifest = package.UpdateManifest(request->version, 60s);
    co_await manifest;
    check(*manifest);
    const auto downloader = package.CreateDownloader({});
    downloader->onProgress = [files](const DownloadProgress& progress) { *files = progress.currentCount; };
    downloader->Begin();
    co_await downloader;
    check(*downloader);
}

Figures RunFrames(const std::shared_ptr<const Nginx>& server) {
    Log::SetSink([](Log::Level, std::string_view) {});
    Figures figures;
    std::vector<double> frames, cpuFrames;
    const auto start = Watch::now();
    Engine engine({.appFolder = "app",
                   .dataFolder = "out",
                   .settings = {.packageKey = ReadFileText("keys/public.pem")}});
    const auto update =
        GetScene().Create("Host").AddComponent<Component>().StartRoutine(Update(server, &figures.files));
    for (auto frameStart = start; !update->IsDone();) {
        std::this_thread::sleep_until(frameStart + 1'000'000us / 60);
        frameStart = Watch::now();
        const double cpuStart = ThreadSeconds();
        engine.Step();
        cpuFrames.push_back((ThreadSeconds() - cpuStart) * 1000);
        frames.push_back(SecondsSince(frameStart) * 1000);
    }
    figures.seconds = SecondsSince(start);
    Log::SetSink({});
    if (!update->Succeeded()) throw std::runtime_error(update->Error());
    figures.slowFrameMs = Quantile(frames, 0.99);
    figures.slowFrameCpuMs = Quantile(cpuFrames, 0.99);
    figures.frames = static_cast<double>(frames.size());
    return figures;
}

/// Updates the cache in "out", which must take `expectedFiles` downloads.
Figures MeasureUpdate(const std::shared_ptr<const Nginx>& server, std::size_t expectedFiles) {
    static auto* const shared = static_cast<Figures*>(
        mmap(nullptr, sizeof(Figures), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    const double peakMb = Join(Fork([&] { *shared = RunFrames(server); }));
    shared->peakMb = peakMb;
    if (shared->files != expectedFiles)
        throw std::runtime_error("the update fetched other files than expected");
    return *shared;
}

Figures MeasureFreshUpdate(const std::shared_ptr<const Nginx>& server, std::size_t expectedFiles) {
    fs::remove_all("out");
    return MeasureUpdate(server, expectedFiles);
}

double MeasureCurl(const Nginx& server) {
    std::string urls;
    for (const auto& entry : fs::directory_iterator("cdn")) {
        const std::string name = entry.path().filename();
        if (IsContentFileName(name)) urls += fmt::format("url = {}\n", server.GetRemoteMainURL(name));
    }
    File("urls", File::Mode::Replace).Write(AsBytes(urls));
    fs::remove_all("out");
    fs::create_directory("out");
    const auto start = Watch::now();
    Join(
        StartShell("cd out && exec curl -q --parallel --parallel-max 10 --noproxy '*' --no-progress-meter "
                   "--fail --fail-early --remote-name-all --config ../urls"));
    return SecondsSince(start);
}

class Report {
public:
    void Line(std::string_view what, double figure, double limit) {
        fmt::print("{:<66} {:8.2f}  (at most {}){}\n", what, figure, limit,
                   figure <= limit ? "" : "  MISSED");
        m_missed |= figure > limit;
    }
    bool Missed() const { return m_missed; }

private:
    bool m_missed = false;
};

void AgainstCurl(const std::shared_ptr<const Nginx>& server, Report& report) {
    constexpr std::size_t count = 2000;
    Publish(MixedSizes(count, 512 * mebibyte));
    std::vector<double> ours, theirs, slowFrames, slowCpuFrames, peaks;
    for (int round = 0; round < rounds; ++round) {
        theirs.push_back(MeasureCurl(*server));
        const Figures figures = MeasureFreshUpdate(server, count);
        ours.push_back(figures.seconds);
        slowFrames.push_back(figures.slowFrameMs);
        slowCpuFrames.push_back(figures.slowFrameCpuMs);
        peaks.push_back(figures.peakMb);
    }
    const double own = Quantile(ours, 0.5);
    const double curl = Quantile(theirs, 0.5);
    report.Line(fmt::format("2,000 files, 512 MiB: {:.2f} s against curl's {:.2f} s (medians)", own, curl),
                own / curl, 0.8);
    report.Line("  99th percentile of a frame's work, ms", Quantile(slowFrames, 0.5), 8);
    report.Line("  the same in processor time, ms", Quantile(slowCpuFrames, 0.5), 8);
    report.Line("  peak memory, MB", Quantile(peaks, 1), 150);
    report.Line("  frames for the same update with everything cached", MeasureUpdate(server, 0).frames, 10);
}

void OneLargeFile(const std::shared_ptr<const Nginx>& server, Report& report) {
    Publish({1024 * mebibyte});
    report.Line("1 file, 1 GiB: peak memory, MB", MeasureFreshUpdate(server, 1).peakMb, 150);
}

void ManyFiles(const std::shared_ptr<const Nginx>& server, Report& report) {
    const auto measure = [&](std::size_t count) {
        Publish(Sizes(count, 2048));
        return MeasureFreshUpdate(server, count);
    };
    const Figures few = measure(5000);
    const Figures many = measure(50'000);
    report.Line(fmt::format("50,000 files in {:.2f} s, 5,000 in {:.2f} s: growth of the time a file",
                            many.seconds, few.seconds),
                many.seconds / few.seconds / 10, 1.5);
    report.Line("  peak memory, MB", many.peakMb, 150);
}

}  // namespace

int main() try {
    const ScratchFolder folder;
    const auto server = std::make_shared<const Nginx>();
    PackTool("keygen --out keys");
    Report report;
    AgainstCurl(server, report);
    OneLargeFile(server, report);
    ManyFiles(server, report);
    return report.Missed() ? 1 : 0;
} catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
}
