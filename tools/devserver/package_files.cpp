/*
 * Serves the files of one folder piece by piece, so that a large one is never held in memory
 * whole. A request first passes the fault switches under its kind; then the library calls the
 * content provider repeatedly, and each piece waits its turn at a throttle that all connections
 * share.
 */
#include "devserver/package_files.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace {

class Throttle {
public:
    explicit Throttle(int kilobytesPerSecond) : m_kilobytesPerSecond(kilobytesPerSecond) {}

    void WaitFor(std::size_t bytes) {
        if (m_kilobytesPerSecond == 0) return;
        std::unique_lock lock(m_mutex);
        // A kB is 1000 bytes: 16384 bytes at 100 kB a second cost 163840 microseconds. Each caller
        // books its time after the last booking, so parallel downloads divide the speed.
        const auto cost = std::chrono::microseconds(bytes * 1000 / m_kilobytesPerSecond);
        const auto turn = m_nextFree = std::max(m_nextFree, std::chrono::steady_clock::now()) + cost;
        // Sleeping outside the lock lets other threads book their turns meanwhile.
        lock.unlock();
        std::this_thread::sleep_until(turn);
    }

private:
    int m_kilobytesPerSecond;
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_nextFree;
};

// Searches within the name, so that a signature such as RawPackage-1.2.manifest.sig counts as a
// manifest too.
const char* KindOf(const std::string& name) {
    if (name.ends_with(".version")) return "package-version";
    return name.find(".manifest") != std::string::npos ? "manifest" : "content";
}

}  // namespace

void ServePackageFiles(httplib::Server& server, const std::filesystem::path& folder, int kilobytesPerSecond,
                       Faults& faults) {
    const auto throttle = std::make_shared<Throttle>(kilobytesPerSecond);
    server.Get("/cdn/([^/]+)", [=, &faults](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[1];
        if (faults.Strike(KindOf(name), response)) return;
        if (!std::filesystem::is_regular_file(folder / name)) {
            response.status = 404;
            return;
        }
        const std::size_t size = std::filesystem::file_size(folder / name);
        // An empty file is answered without a body and needs no provider.
        if (size == 0) return;

        // The library works out the offsets from a Range header.
        const auto file = std::make_shared<std::ifstream>(folder / name, std::ios::binary);
        response.set_content_provider(
            size, "application/octet-stream",
            [=](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                char piece[16384];
                file->seekg(static_cast<std::streamoff>(offset));
                file->read(piece, static_cast<std::streamsize>(std::min(length, sizeof piece)));
                const auto count = static_cast<std::size_t>(file->gcount());
                throttle->WaitFor(count);
                // Nothing read, as when the file has shrunk since its size was taken, gives false
                // and ends the transfer.
                return count > 0 && sink.write(piece, count);
            });
    });
}
