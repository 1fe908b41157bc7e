#include "platform/device/desktop/package_download.h"

#include "platform/core/file.h"
#include "platform/core/log.h"
#include "platform/engine/main_thread.h"
#include "platform/net/http_client.h"

namespace fs = std::filesystem;

namespace Platform {
namespace {

constexpr std::chrono::seconds stallTimeout{30};
// No package is larger, and a reply without an end must not fill the disk.
constexpr std::uint64_t maxPackageSize = std::uint64_t{4} << 30;

// A run that was killed leaves its unfinished file behind.
void RemoveUnfinished(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name.starts_with('.') && name.ends_with(".tmp")) fs::remove(entry.path());
    }
}

// Gives the reason why the package is not in place, or nothing.
std::string Commit(AtomicFile& file, const HttpReply& reply) {
    if (!reply.Succeeded()) return reply.error;
    if (reply.status != 200) return fmt::format("The server answered with status {}", reply.status);
    try {
        file.Commit();
        return {};
    } catch (const std::system_error& error) {
        return error.what();
    }
}

}  // namespace

std::string PackageDownload::Start(const std::string& url) {
    if (m_busy) return "busy";
    try {
        CheckHttpUrl(url);
        fs::create_directories(m_target.parent_path());
        RemoveUnfinished(m_target.parent_path());
        Send(url);
    } catch (const std::exception& error) {
        Finish(error.what());
        return "failed";
    }
    m_busy = true;
    return "started";
}

void PackageDownload::Send(const std::string& url) {
    const auto file = std::make_shared<AtomicFile>(m_target);
    auto store = [file](int /*status*/, ByteView piece) {
        if (file->Size() + piece.size() > maxPackageSize)
            throw std::runtime_error("The package is too large");
        file->Write(piece);
    };
    auto done = [this, file, mainThread = GetMainThread()](const HttpReply& reply) {
        mainThread->Post([this, error = Commit(*file, reply)] { Finish(error); });
    };
    GetHttpClient().Send({.url = url, .stallTimeout = stallTimeout, .onBody = std::move(store)},
                         std::move(done));
}

void PackageDownload::Finish(const std::string& error) {
    m_busy = false;
    if (error.empty()) {
        Log::Info("The new application package is ready to install: {}", m_target.string());
    } else {
        Log::Warning("The new application package could not be downloaded: {}", error);
    }
}

}  // namespace Platform
