// A whole package update (version, signed manifest, verified files) from nginx on loopback, against curl's
// unverified parallel fetch of the same files. Each update runs at 60 frames a second in a process of its
// own, so that its peak memory can be read. Needs about 3 GB in the temporary folder. Fails when a target
// is missed.

#include <arpa/inet.h>
#include <fmt/core.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "bench_support.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/packages/file_names.h"
#include "platform/packages/package_manager.h"

using namespace Bench;
using namespace Platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Odd, so that the median is one of the measured values.
constexpr int rounds = 5;

// Binds to port 0, reads back which port the system chose and releases it. Nothing reserves the
// port after that.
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
    // The port was free when it was chosen, but another process may take it before nginx does, which then
    // ends: it starts again on another.
    Nginx() {
        // The check comes after a failed start, so tries runs from 0 to 4 and the fifth failure
        // throws.
        for (int tries = 0; !Start(); ++tries) {
            if (tries == 4) throw std::runtime_error("nginx ended before it served, five times");
        }
    }
    // Waits as well, so that nginx is gone before the scratch folder it works in is removed.
    // Children forked for an update hold a copy of this object but leave through _exit, so they do
    // not stop the server.
    ~Nginx() override {
        kill(m_process, SIGTERM);
        waitpid(m_process, nullptr, 0);
    }

    std::string GetRemoteMainURL(const std::string& name) const override {
        return fmt::format("http://127.0.0.1:{}/{}", m_port, name);
    }
    // A fallback request therefore reaches the same server and the same file.
    std::string GetRemoteFallbackURL(const std::string& name) const override {
        return GetRemoteMainURL(name);
    }

private:
    /// False when nginx ended before it served.
    bool Start() {
        m_port = FreePort();
        const std::string configuration = fmt::format(
            "daemon off; worker_processes auto; pid nginx.pid; events {{}}\n"
            "http {{ access_log off; sendfile on; keepalive_requests 100000;\n"
            "  client_body_temp_path t; proxy_temp_path t; fastcgi_temp_path t; uwsgi_temp_path t;\n"
            "  scgi_temp_path t; server {{ listen 127.0.0.1:{}; root cdn; }} }}\n",
            m_port);
        WriteFileAtomically("./nginx.conf", AsBytes(configuration));
        // With exec, nginx takes over the shell's process, and "daemon off" keeps it there, so
        // m_process is the one to signal and wait for. The prefix makes the relative paths in the
        // configuration start at the scratch folder.
        m_process = StartShell("PATH=$PATH:/usr/sbin; exec nginx -p \"$PWD\" -c nginx.conf -e stderr");
        const auto start = Watch::now();
        // nginx writes this file once its port is open, so a connection made from then on is not
        // refused.
        while (!fs::exists("nginx.pid")) {
            // Gives 0 while nginx runs. Once it has ended, this call also reaps it, so m_process
            // must not be signalled again; the next try replaces it.
            if (waitpid(m_process, nullptr, WNOHANG) == m_process) return false;
            if (SecondsSince(start) > 10) throw std::runtime_error("nginx did not start");
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    int m_port = 0;
    pid_t m_process = -1;
};

/// Makes "cdn" hold one package, of random files of these sizes.
void Publish(const Sizes& sizes) {
    fs::remove_all("cdn");
    WriteRandomFiles("src", sizes);
    PackTool("build --key keys/private.pem --package RawPackage --version 1 --src src --out cdn");
    // Frees the space of the unpacked copy, which for the largest test is 1 GiB.
    fs::remove_all("src");
    Join(StartShell("sync -f cdn"));  // or writing it back would disturb the first rounds
}

// Crosses from child to parent as raw shared memory, so it may hold only plain values: a string or
// vector would point into the child's own heap.
struct Figures {
    double seconds = 0;
    FrameTimer::SlowFrame slowFrame;
    double peakMb = 0;
    double frames = 0;
    std::size_t files = 0;
};

// Each step needs the one before: the version names the manifest, and the manifest says what to
// download. A failed check throws, which ends the routine, and RunFrames reports its error. The
// server is taken by value because the coroutine outlives the call; what files points to must
// outlive the coroutine.
Routine Update(std::shared_ptr<const Nginx> server, std::size_t* files) {
    const auto check = [](const Operation& operation) {
        if (!operation.Succeeded()) throw std::runtime_error(operation.Error());
    };
    AssetPackage& package = PackageManager::Initialize().CreatePackage("RawPackage");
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
    // Declared before the engine and so destroyed after it, since the running routine writes into
    // figures.files.
    Figures figures;
    // Taken before the engine is built, so its start counts towards the time, as the start of
    // curl's process does.
    const auto start = Watch::now();
    Engine engine({.appFolder = "app",
                   .dataFolder = "out",
                   .settings = {.packageKey = ReadFileText("keys/public.pem")}});
    const auto update =
        GetScene().Create("Host").AddComponent<Component>().StartRoutine(Update(server, &figures.files));
    FrameTimer timer;
    while (!update->IsDone()) timer.Step();
    figures.seconds = SecondsSince(start);
    Log::SetSink({});
    if (!update->Succeeded()) throw std::runtime_error(update->Error());
    figures.slowFrame = timer.Percentile99();
    figures.frames = static_cast<double>(GetTime().FrameCount());
    return figures;
}

/// Updates the cache in "out", which must take `expectedFiles` downloads.
Figures MeasureUpdate(const std::shared_ptr<const Nginx>& server, std::size_t expectedFiles) {
    const SharedWithChildren<Figures> shared;
    // The mapping must exist before the fork for both processes to share it. The peak is known
    // only when the child has ended, and is stored after the join because the child's assignment
    // of the whole record would set it back to 0.
    const double peakMb = Join(Fork([&] { *shared = RunFrames(server); }));
    shared->peakMb = peakMb;
    // Otherwise a cache that was not empty, or a download that fell short, would pass for a fast
    // update.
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
        // Leaves out the other files in the folder, so that curl fetches only package content.
        if (IsContentFileName(name)) urls += fmt::format("url = {}\n", server.GetRemoteMainURL(name));
    }
    File("urls", File::Mode::Replace).Write(AsBytes(urls));
    fs::remove_all("out");
    fs::create_directory("out");
    const auto start = Watch::now();
    // The --fail options turn an HTTP error into a failed exit, which makes Join throw instead of
    // timing error pages. With -q and --noproxy, the user's own curl settings do not affect the
    // result.
    Join(
        StartShell("cd out && exec curl -q --parallel --parallel-max 10 --noproxy '*' --no-progress-meter "
                   "--fail --fail-early --remote-name-all --config ../urls"));
    return SecondsSince(start);
}

void AgainstCurl(const std::shared_ptr<const Nginx>& server, Report& report) {
    constexpr std::size_t count = 2000;
    Publish(MixedSizes(count, 512 * mebibyte));
    std::vector<double> ours, theirs, slowFrames, slowCpuFrames, peaks;
    // The two take turns, so that a slow spell of the machine is likelier to touch both.
    for (int round = 0; round < rounds; ++round) {
        theirs.push_back(MeasureCurl(*server));
        const Figures figures = MeasureFreshUpdate(server, count);
        ours.push_back(figures.seconds);
        slowFrames.push_back(figures.slowFrame.ms);
        slowCpuFrames.push_back(figures.slowFrame.processorMs);
        peaks.push_back(figures.peakMb);
    }
    const double own = Quantile(ours, 0.5);
    const double curl = Quantile(theirs, 0.5);
    report.Line(fmt::format("2,000 files, 512 MiB: {:.2f} s against curl's {:.2f} s (medians)", own, curl),
                own / curl, 0.8);
    report.Line("  99th percentile of a frame's work, ms", Quantile(slowFrames, 0.5), 8);
    report.Line("  the same in processor time, ms", Quantile(slowCpuFrames, 0.5), 8);
    report.Line("  peak memory, MB", Quantile(peaks, 1), 150);
    // Relies on the cache that the last round left in "out", so it must stay after the loop and
    // before the next Publish.
    report.Line("  frames for the same update with everything cached", MeasureUpdate(server, 0).frames, 10);
}

void OneLargeFile(const std::shared_ptr<const Nginx>& server, Report& report) {
    Publish({1024 * mebibyte});
    report.Line("1 file, 1 GiB: peak memory, MB", MeasureFreshUpdate(server, 1).peakMb, 150);
}

void ManyFiles(const std::shared_ptr<const Nginx>& server, Report& report) {
    const auto measure = [&](std::size_t count) {
        // Parentheses matter here: this is count files of 2,048 bytes, while braces would make two
        // files of those sizes.
        Publish(Sizes(count, 2048));
        return MeasureFreshUpdate(server, count);
    };
    const Figures few = measure(5000);
    const Figures many = measure(50'000);
    // Ten times the files should take ten times as long, which gives 1. If 5,000 files took 2 s,
    // 50,000 could take up to 30 s: 30 / 2 / 10 = 1.5.
    report.Line(fmt::format("50,000 files in {:.2f} s, 5,000 in {:.2f} s: growth of the time a file",
                            many.seconds, few.seconds),
                many.seconds / few.seconds / 10, 1.5);
    report.Line("  peak memory, MB", many.peakMb, 150);
}

}  // namespace

// The folder comes first, since the server, the keys and the packages are all made in it by
// relative paths, and it is removed last. The keys must exist before the first Publish. Catching
// here ensures that an error still unwinds through both destructors.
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
