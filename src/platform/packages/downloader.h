// Fetches a list of a package's files into its cache. Main thread only, its callbacks included.
//
//     downloader->Begin();
//     co_await downloader;
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/operation.h"
#include "platform/packages/manifest.h"

namespace Platform {

class DownloadJob;
class HostSource;
class Worker;

struct DownloadOptions {
    int parallelFiles = 10;
    /// After a file's first try. They alternate between the fallback and the main address.
    int furtherTries = 3;
    /// For a transfer in which nothing arrives; a slow one may take any time.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
};

/// Content that several assets share counts once. The current counts never fall or pass the totals.
struct DownloadProgress {
    std::int64_t totalBytes = 0;
    std::int64_t currentBytes = 0;
    std::int32_t totalCount = 0;
    std::int32_t currentCount = 0;

    bool operator==(const DownloadProgress&) const = default;
};

/// Entries that each keep their manifest alive, so that a long list costs the main thread no copies.
using DownloadList = std::vector<std::shared_ptr<const AssetInfo>>;

/// Made by `AssetPackage`. Letting go of it cancels it. It may outlive the engine.
class Downloader final : public Operation, public std::enable_shared_from_this<Downloader> {
public:
    ~Downloader() override;

    std::int64_t TotalBytes() const { return m_progress.totalBytes; }
    std::int64_t CurrentBytes() const { return m_progress.currentBytes; }
    std::int32_t TotalCount() const { return m_progress.totalCount; }
    std::int32_t CurrentCount() const { return m_progress.currentCount; }

    /// Takes on the files of `other` as well. Throws `std::logic_error` if this one has begun, or `other`
    /// belongs to another package.
    void Join(const Downloader& other);
    /// With nothing to fetch, it has succeeded on return. Does nothing once begun or cancelled.
    void Begin();
    /// Fails it at once, without waiting for the transfers and without further callbacks. What has arrived
    /// is kept for the next downloader. Does nothing once it is done.
    void Cancel();

    std::function<void(const AssetInfo& file)> onFileStart;
    /// At most once a frame.
    std::function<void(const DownloadProgress& progress)> onProgress;
    /// Once, for the first file that runs out of tries, which ends the download. `fileName` is an asset's
    /// path. The downloader has already failed, so cancelling it from here does not replace its error.
    std::function<void(const std::string& packageName, const std::string& fileName, const std::string& error)>
        onError;
    /// Last, when it is done.
    std::function<void(bool succeeded)> onFinish;

private:
    friend class AssetPackage;

    Downloader(std::string packageName, const DownloadOptions& options);

    void Add(const DownloadList& files);
    void Report();
    void ReportStarts(std::size_t startedFiles);

    std::string m_packageName;
    DownloadOptions m_options;
    std::shared_ptr<HostSource> m_host;
    std::weak_ptr<Worker> m_worker;
    DownloadList m_files;
    std::shared_ptr<DownloadJob> m_job;
    std::size_t m_reportedStarts = 0;
    DownloadProgress m_progress;
};

}  // namespace Platform
