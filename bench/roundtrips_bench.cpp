// How long a launch waits on the network, in round trips: the real launcher, as a process, against
// orvi-devserver behind a relay that delays each direction, timed at no delay and at a 100 ms round trip.
// A warm launch has everything cached and nothing new; a cold one starts empty and takes the demo's update.
// Fails when a target is missed.
//
//     bench-roundtrips [BUILD]
//
// BUILD is another build's release folder, whose launcher and demo are measured beside this build's, in the
// same rounds. The server is always this build's.

#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "bench_support.h"
#include "delay_proxy.h"

using namespace Bench;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int rounds = 7;
constexpr std::chrono::microseconds farOneWay = 50ms;
constexpr double farRoundTripSeconds = 0.1;
constexpr double launchPatienceSeconds = 120;

/// Six, the least that the order of a launch's requests allows, and the frame by which a figure can be off.
constexpr double warmLimit = 6 + 1.0 / 6;
/// Two thirds of the 29 that it waited before connections were shared and checked manifests kept, or of
/// what the other build waits when there is one.
constexpr double coldShare = 2.0 / 3;
constexpr double coldLimit = 19;

enum class Kind { Warm, Cold };

struct Outcome {
    double seconds = 0;
    int connections = 0;
    int requests = 0;
};

/// A build's launcher and a copy of its demo, served behind a relay of its own.
class Site {
public:
    Site(const std::string& name, const fs::path& build) : m_launcher(build / "bin/orvi-launcher") {
        const fs::path demo = build / "../demo";
        fs::create_directory(name);
        m_folder = fs::absolute(name);
        fs::copy(demo / "app", m_folder / "app", fs::copy_options::recursive);
        const fs::path log = m_folder / "server.log";
        m_server = StartShell(
            fmt::format("exec '{}/orvi-devserver' --app '{}' --point '{}' --cdn '{}' --free-ports --address "
                        "http://127.0.0.1:{} >'{}'",
                        ProgramFolder().string(), (m_folder / "app").string(), (m_folder / "app").string(),
                        fs::canonical(demo / "cdn").string(), m_proxy.Port(), log.string()));
        const std::regex listening("listening at http://127\\.0\\.0\\.1:([0-9]+)");
        for (const auto start = Watch::now();; std::this_thread::sleep_for(10ms)) {
            std::smatch port;
            const std::string text = ReadWholeLines(log);
            if (std::regex_search(text, port, listening)) {
                m_proxy.SetTarget(std::stoi(port[1]));
                break;
            }
            if (SecondsSince(start) > 10) throw std::runtime_error("the server did not start");
        }
        // The warm data: one update, then a launch that finds it whole.
        Launch(0us, m_folder / "warm");
        Launch(0us, m_folder / "warm");
    }
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;
    ~Site() {
        kill(m_server, SIGTERM);
        waitpid(m_server, nullptr, 0);
    }

    Outcome Launch(Kind kind, std::chrono::microseconds oneWay) {
        if (kind == Kind::Warm) return Launch(oneWay, m_folder / "warm");
        const fs::path data = m_folder / "cold";
        fs::remove_all(data);
        return Launch(oneWay, data);
    }

private:
    int Requests() const {
        const std::string text = ReadWholeLines(m_folder / "server.log");
        return static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1;  // less the first line
    }

    Outcome Launch(std::chrono::microseconds oneWay, const fs::path& data) {
        m_proxy.SetOneWayDelay(oneWay);
        const int connections = m_proxy.Connections();
        const int requests = Requests();
        Outcome outcome;
        outcome.seconds = RunLauncher(data, "GameClient ready build=2");
        // The last replies may still be on their way to the server's log.
        std::this_thread::sleep_for(oneWay * 2 + 50ms);
        outcome.connections = m_proxy.Connections() - connections;
        outcome.requests = Requests() - requests;
        return outcome;
    }

    /// The seconds from its start until it logs `line`. It must then end by itself, with status 0.
    double RunLauncher(const fs::path& data, const std::string& line) const {
        std::array<int, 2> errors{};
        if (pipe2(errors.data(), O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        const auto start = Watch::now();
        const pid_t child = fork();
        if (child < 0) throw std::runtime_error("cannot start a process");
        if (child == 0) {
            const int nothing = open("/dev/null", O_RDWR);
            dup2(nothing, 0);
            dup2(nothing, 1);
            dup2(errors[1], 2);
            execl(m_launcher.c_str(), m_launcher.c_str(), "--app", (m_folder / "app").c_str(), "--data",
                  data.c_str(), "--headless", nullptr);
            _exit(127);
        }
        close(errors[1]);

        std::optional<double> seconds;
        std::string text;
        for (std::array<char, 4096> piece{};;) {
            pollfd ready{errors[0], POLLIN, 0};
            if (poll(&ready, 1, 1000) == 0) {
                if (SecondsSince(start) < launchPatienceSeconds) continue;
                kill(child, SIGKILL);
                break;
            }
            const ssize_t count = read(errors[0], piece.data(), piece.size());
            if (count <= 0) break;
            text.append(piece.data(), static_cast<std::size_t>(count));
            if (!seconds && text.find(line) != std::string::npos) seconds = SecondsSince(start);
            // What is kept can hold the start of the line.
            if (seconds) {
                text.clear();
            } else if (text.size() > line.size()) {
                text.erase(0, text.size() - line.size());
            }
        }
        close(errors[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!seconds || status != 0) {
            throw std::runtime_error(fmt::format("{} did not reach the game", m_launcher.string()));
        }
        return *seconds;
    }

    fs::path m_launcher;
    fs::path m_folder;
    DelayProxy m_proxy;
    pid_t m_server = -1;
};

double Median(std::vector<double> values) {
    return Quantile(std::move(values), 0.5);
}

struct Figures {
    std::vector<double> near, far;
    Outcome last;

    double RoundTrips() const { return (Median(far) - Median(near)) / farRoundTripSeconds; }
};

}  // namespace

int main(int argc, char** argv) try {
    if (argc > 2 || (argc == 2 && !fs::is_directory(argv[1]))) {
        fmt::print(stderr, "usage: bench-roundtrips [the release folder of another build]\n");
        return 2;
    }
    const fs::path thisBuild = ProgramFolder().parent_path();
    const fs::path otherBuild = argc == 2 ? fs::canonical(argv[1]) : fs::path();
    const ScratchFolder folder;

    std::vector<std::pair<std::string, std::unique_ptr<Site>>> sites;
    sites.emplace_back("this build", std::make_unique<Site>("this", thisBuild));
    if (!otherBuild.empty())
        sites.emplace_back(otherBuild.string(), std::make_unique<Site>("other", otherBuild));

    std::map<std::pair<std::size_t, Kind>, Figures> figures;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t site = 0; site < sites.size(); ++site) {
            for (const Kind kind : {Kind::Warm, Kind::Cold}) {
                Figures& these = figures[{site, kind}];
                these.near.push_back(sites[site].second->Launch(kind, 0us).seconds);
                these.last = sites[site].second->Launch(kind, farOneWay);
                these.far.push_back(these.last.seconds);
            }
        }
    }

    // Each step of a launch also waits for a frame, a sixth of the far round trip, so a figure can be off by
    // part of a round trip: a limit allows one frame. It is judged as measured: rounded, 6.49 would pass
    // for 6.
    Report report;
    const auto roundTrips = [&](std::size_t site, Kind kind) { return figures[{site, kind}].RoundTrips(); };
    for (std::size_t site = 0; site < sites.size(); ++site) {
        fmt::print("{}:\n", sites[site].first);
        for (const Kind kind : {Kind::Warm, Kind::Cold}) {
            const Figures& these = figures[{site, kind}];
            const std::string line =
                fmt::format("  {}, round trips ({:.2f} s at 0 ms, {:.2f} s at 100 ms: {:.2f})",
                            kind == Kind::Warm ? "warm launch" : "cold launch", Median(these.near),
                            Median(these.far), these.RoundTrips());
            double limit = warmLimit;
            if (kind == Kind::Cold) limit = sites.size() > 1 ? coldShare * roundTrips(1, kind) : coldLimit;
            if (site == 0) {
                report.Line(line, these.RoundTrips(), std::floor(limit * 100) / 100);
            } else {
                fmt::print("{:<72} {:8.2f}\n", line, these.RoundTrips());
            }
            fmt::print("    {} connections and {} requests at 100 ms\n", these.last.connections,
                       these.last.requests);
        }
    }
    return report.Missed() ? 1 : 0;
} catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
}
