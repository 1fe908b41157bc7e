/*
 * Brings a content file into the cache, from another package if possible, otherwise over HTTP into
 * a partial file that later tries resume. Fetch picks the address and counts the tries, Try
 * repeats a transfer whose kept bytes were discarded, and Transfer makes one request and checks
 * the digest. Failures worth another try come back as text, while disk errors are thrown and end
 * the fetch.
 */
#include "platform/packages/file_fetcher.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace Platform {
namespace {

constexpr int partialContent = 206;
constexpr int rangeNotSatisfiable = 416;
constexpr std::chrono::milliseconds pauseStep{100};

}  // namespace

void FileFetcher::Fetch(const AssetInfo& asset, const OnSize& onSize) {
    PackageCache& cache = m_host.Cache();
    if (cache.Has(asset) || cache.AdoptFromOtherPackage(asset)) return;

    PartialFile file(cache.PartialPath(asset), asset, m_stop);
    onSize(file.Size());
    for (int tries = 0;; ++tries) {
        if (m_stop.stop_requested()) throw PackageError("The download was cancelled");
        // With 3 further tries the order is main, fallback, main, fallback, and then the last
        // error is thrown.
        const std::string url = tries % 2 == 0 ? m_host.Remote().GetRemoteMainURL(asset.sha256)
                                               : m_host.Remote().GetRemoteFallbackURL(asset.sha256);
        const std::string error = Try(url, file, onSize);
        if (error.empty()) break;
        if (tries >= m_options.furtherTries) throw PackageError(error);
        PauseAfter(tries + 1);
    }
    cache.Commit(asset);
}

std::string FileFetcher::Try(const std::string& url, PartialFile& file, const OnSize& onSize) {
    // Noted beforehand, because the transfer changes the size.
    const bool resumed = file.Size() > 0;
    const std::string error = Transfer(url, file, onSize);
    // The bytes that were kept may have been the bad ones, which is no reason to charge this address a try.
    const bool startedOver = resumed && !error.empty() && file.Size() == 0;
    return startedOver ? Transfer(url, file, onSize) : error;
}

std::string FileFetcher::Transfer(const std::string& url, PartialFile& file, const OnSize& onSize) {
    // A partial file that is already full needs no request and goes straight to the digest check.
    if (!file.IsFull()) {
        bool resuming = file.Size() > 0;
        std::exception_ptr diskError;
        HttpQuery query{.url = url, .stallTimeout = m_options.timeout, .rangeStart = file.Size()};
        query.onBody = [&](int status, ByteView piece) {
            try {
                // Only the first piece is tested, as the exchange clears the flag. With 300 of
                // 1000 bytes kept, a 206 reply continues at 300; a 200 reply sends the file from
                // its beginning, so the kept bytes must go first.
                if (std::exchange(resuming, false) && status != partialContent) file.StartOver();
                file.Append(piece);
            } catch (const std::system_error&) {
                // Kept so that it can be rethrown after Fetch, instead of passing for a network
                // error that is tried again.
                diskError = std::current_exception();
                throw;
            }
            onSize(file.Size());
        };
        const HttpReply reply = m_session.Fetch(std::move(query), m_stop);
        if (diskError) std::rethrow_exception(diskError);
        // The server has nothing at that offset, so the kept bytes are dropped and Try can ask
        // again from zero.
        if (reply.status == rangeNotSatisfiable) file.StartOver();
        if (!file.IsFull()) return reply.Succeeded() ? "The reply is shorter than the file" : reply.error;
    }
    return file.Verify() ? "" : "What arrived does not have the manifest's digest";
}

void FileFetcher::PauseAfter(int failures) const {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    // Nothing notifies this condition, so the wait ends when the time is up, 100 ms after the
    // first failure and 200 ms after the second, or at once on a stop, which the loop in Fetch
    // then notices.
    std::condition_variable_any().wait_for(lock, m_stop, failures * pauseStep, [] { return false; });
}

}  // namespace Platform
