// Unpacking an archive of 2,000 small files, against unzip's unpacking of the same archive. Each side starts
// from an empty folder with the disk's queue written back. Fails when the target is missed.

#include <fmt/core.h>

#include <random>

#include "bench_support.h"
#include "extend/zip.h"
#include "platform/core/file.h"

using namespace Bench;
using namespace Platform;
namespace fs = std::filesystem;

namespace {

constexpr int rounds = 5;
constexpr std::size_t fileCount = 2000;

/// Files of 500 B to 4 kB in 20 folders under "Pkg", packed into "small.zip".
void MakeArchive() {
    std::mt19937 random(3);
    std::uniform_int_distribution<std::size_t> size(500, 4000);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (std::size_t i = 0; i < fileCount; ++i) {
        const fs::path folder = fs::path("Pkg") / fmt::format("folder-{}", i % 20);
        fs::create_directories(folder);
        std::string content(size(random), ' ');
        for (char& each : content) each = static_cast<char>(letter(random));
        File(folder / fmt::format("file-{}.txt", i), File::Mode::Replace).Write(AsBytes(content));
    }
    Join(StartShell("exec zip -qr small.zip Pkg"));
    fs::remove_all("Pkg");
}

std::size_t CountFiles(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file();
    return count;
}

/// Seconds to unpack into `folder`, which must then hold every file.
double Measure(const fs::path& folder, const std::function<void()>& unpack) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    Join(StartShell("exec sync -f ."));
    const auto start = Watch::now();
    unpack();
    const double seconds = SecondsSince(start);
    if (CountFiles(folder) != fileCount) throw std::runtime_error(folder.string() + " lacks files");
    return seconds;
}

}  // namespace

int main() try {
    const ScratchFolder folder;
    MakeArchive();
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        theirs.push_back(Measure("theirs", [] { Join(StartShell("exec unzip -qo small.zip -d theirs")); }));
        ours.push_back(Measure("ours", [] { GlobalUtils::DeCompress("small.zip", "ours"); }));
    }
    const double own = Quantile(ours, 0.5);
    const double unzip = Quantile(theirs, 0.5);
    Report report;
    report.Line(fmt::format("2,000 small files: {:.3f} s against unzip's {:.3f} s (medians)", own, unzip),
                own / unzip, 2);
    return report.Missed() ? 1 : 0;
} catch (const std::exception& error) {
    fmt::print(stderr, "{}\n", error.what());
    return 1;
}
