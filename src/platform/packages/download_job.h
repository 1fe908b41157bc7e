// The part of a download that runs off the main thread: a few threads that each take the next file.
// Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/packages/downloader.h"

namespace Platform {

class FileFetcher;

class DownloadJob {
public:
    struct Failure {
        std::string fileName;
        std::string error;
    };
    struct State {
        /// Files are started in the order of the list.
        std::size_t startedFiles = 0;
        std::int32_t finishedFiles = 0;
        std::int64_t bytes = 0;
        bool ended = false;
        std::optional<Failure> failure;
    };

    /// `onNews` is called, on any thread, at the first change after each `TakeState`, so a reader that looks
    /// once a frame is told once a frame.
    DownloadJob(std::shared_ptr<HostSource> host, DownloadList files, const DownloadOptions& options,
                std::function<void()> onNews);

    /// Blocks until every file is cached, one has failed, or it is stopped.
    void Run(const std::stop_token& stop);
    void Stop() { m_stop.request_stop(); }

    State TakeState();
    /// Counts as a change, for a reader that has not finished with what it took.
    void Announce();

private:
    void RunThreads();
    void FetchFiles();
    void FetchFile(FileFetcher& fetcher, const AssetInfo& file);
    void Fail(const AssetInfo& file, const std::string& error);
    template <typename Change>
    void Update(const Change& change);

    std::shared_ptr<HostSource> m_host;
    DownloadList m_files;
    DownloadOptions m_options;
    std::function<void()> m_onNews;
    std::stop_source m_stop;

    std::mutex m_mutex;
    State m_state;
    bool m_announced = false;
};

}  // namespace Platform
