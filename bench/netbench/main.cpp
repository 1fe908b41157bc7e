// orvi-netbench: round trips through a real channel to an echo server.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include "echo_run.h"

namespace {

void PrintFigures(const EchoRun& run) {
    fmt::print("echoed={} seconds={:.6f} p50_ms={:.3f} p99_ms={:.3f}\n", run.Echoed(), run.Seconds(),
               run.PercentileMs(50), run.PercentileMs(99));
}

void Measure(const std::string& transport, const std::string& address, int count, std::size_t size) {
    // Checked before connecting and outside the try below, so a bad size prints no figures.
    if (const std::size_t largest = Link::LargestPacket(transport); size < 2 || size > largest) {
        throw std::invalid_argument(fmt::format("--size must be from 2 to {} for {}", largest, transport));
    }
    Link link(transport, address);
    EchoRun run(link, count, size);
    try {
        run.Run();
    } catch (const std::runtime_error&) {
        // When Run reports a bad or late echo or a channel error, it has already set the time and
        // sorted the round trips, so these are the figures up to the failure.
        PrintFigures(run);
        throw;
    }
    PrintFigures(run);
}

}  // namespace

int main(int argc, char** argv) {
    std::string transport;
    std::string address;
    int count = 1000;
    std::size_t size = 64;

    CLI::App app("Sends packets to an echo server, at most 16 unanswered, and checks and times the echoes.");
    app.add_option("transport", transport)->required()->check(CLI::IsMember({"kcp", "tcp2", "tcp4", "ws"}));
    app.add_option("address", address, "HOST:PORT with a numeric host; for ws, also a ws or wss URL")
        ->required();
    // Has to be positive, as EchoRun takes this int as an unsigned size, where -1 would become a
    // huge count.
    app.add_option("--count", count, "How many packets")->capture_default_str()->check(CLI::PositiveNumber);
    app.add_option("--size", size, "The bytes in each")->capture_default_str();
    // Returns from main by itself on a parse error or on --help, before anything connects.
    CLI11_PARSE(app, argc, argv);

    try {
        Measure(transport, address, count, size);
    } catch (const std::exception& error) {
        // Goes to stderr, apart from the figures on stdout.
        fmt::print(stderr, "orvi-netbench: {}\n", error.what());
        return 1;
    }
    return 0;
}
