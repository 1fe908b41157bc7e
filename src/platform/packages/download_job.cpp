/*
 * Downloads the list on several threads that share one State under a mutex. Each thread takes the
 * next index, fetches that file and reports through Update, which calls m_onNews once and then
 * stays quiet until TakeState. The first failure requests the same stop as a cancellation, which
 * ends the other threads too.
 */
#include "platform/packages/download_job.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/packages/file_fetcher.h"

namespace Platform {

DownloadJob::DownloadJob(std::shared_ptr<HostSource> host, DownloadList files, const DownloadOptions& options,
                         std::function<void()> onNews)
    : m_host(std::move(host)), m_files(std::move(files)), m_options(options), m_onNews(std::move(onNews)) {}

template <typename Change>
void DownloadJob::Update(const Change& change) {
    std::unique_lock lock(m_mutex);
    change();
    if (std::exchange(m_announced, true)) return;
    // Unlocked before the call, so that the callback may itself call TakeState without a deadlock.
    lock.unlock();
    m_onNews();
}

void DownloadJob::Run(const std::stop_token& stop) {
    // If the stop has already been requested, the callback runs inside this constructor, so the
    // next line sees it.
    const std::stop_callback passOn(stop, [this] { Stop(); });
    if (m_stop.stop_requested()) return;
    try {
        m_host->Cache().CreateFolder();
        RunThreads();
    } catch (const std::exception& error) {
        Fail(*m_files.front(), error.what());
    }
    // Fail requests the stop as well, so a failed download removes nothing from the cache.
    if (!m_stop.stop_requested()) m_host->RemoveUnlistedFiles();
    // Set last, so a reader that sees the end also sees any failure.
    Update([this] { m_state.ended = true; });
}

DownloadJob::State DownloadJob::TakeState() {
    const std::lock_guard lock(m_mutex);
    m_announced = false;
    return m_state;
}

void DownloadJob::Announce() {
    Update([] {});
}

void DownloadJob::RunThreads() {
    // With 3 files, 10 parallel files give 3 threads and 0 give 1.
    const auto count = std::min<std::size_t>(std::max(m_options.parallelFiles, 1), m_files.size());
    // Destroying the vector joins the threads, so this method returns only when they have all
    // finished.
    std::vector<std::jthread> threads;
    while (threads.size() < count) threads.emplace_back([this] { FetchFiles(); });
}

void DownloadJob::FetchFiles() {
    const AssetInfo* file = m_files.front().get();
    try {
        FileFetcher fetcher(*m_host, m_options, m_stop.get_token());
        while (!m_stop.stop_requested()) {
            // The index is taken under the lock, so no two threads get the same file.
            Update([&] {
                file =
                    m_state.startedFiles < m_files.size() ? m_files[m_state.startedFiles++].get() : nullptr;
            });
            if (!file) return;
            FetchFile(fetcher, *file);
        }
    } catch (const std::exception& error) {
        Fail(file ? *file : *m_files.back(), error.what());
    }
}

void DownloadJob::FetchFile(FileFetcher& fetcher, const AssetInfo& file) {
    // Only the furthest that the file has got counts, so a transfer that starts over adds nothing twice.
    std::uint64_t counted = 0;
    const auto count = [&](std::uint64_t size) {
        if (size <= counted) return;
        // If 100 bytes were counted and the transfer starts over, a size of 60 adds nothing and
        // 150 adds 50.
        Update([&] { m_state.bytes += static_cast<std::int64_t>(size - counted); });
        counted = size;
    };
    fetcher.Fetch(file, count);
    // A file that was cached or adopted reports no size on the way; this adds what is left, so the
    // bytes still reach the total.
    count(file.size);
    Update([this] { ++m_state.finishedFiles; });
}

// Whatever fails after the stop has failed because of it.
void DownloadJob::Fail(const AssetInfo& file, const std::string& error) {
    if (m_stop.request_stop()) Update([&] { m_state.failure = {file.path, error}; });
}

}  // namespace Platform
