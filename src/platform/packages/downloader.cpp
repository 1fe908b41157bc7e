/*
 * Gathers a list of files, has a DownloadJob fetch them on the package's worker, and turns the
 * job's state into callbacks. News from the job's threads is posted to the main thread, where
 * Report passes on file starts first, then progress, and the end only when every start has been
 * told.
 */
#include "platform/packages/downloader.h"

#include <stdexcept>
#include <unordered_set>

#include "platform/core/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/time.h"
#include "platform/packages/download_job.h"
#include "platform/packages/package_manager.h"
#include "platform/packages/worker.h"

namespace Platform {
namespace {

// By value, because a callback may replace itself. What it throws must not keep the download from ending.
template <typename Callback, typename... Args>
void Notify(Callback callback, const Args&... args) {
    if (callback) Log::Guard("a download callback", [&] { callback(args...); });
}

}  // namespace

Downloader::Downloader(std::string packageName, const DownloadOptions& options)
    : m_packageName(std::move(packageName)), m_options(options) {}

Downloader::~Downloader() {
    if (m_job) m_job->Stop();
}

void Downloader::Join(const Downloader& other) {
    // Beginning with an empty list leaves no job, so success is checked as well.
    if (m_job || Succeeded()) throw std::logic_error("a downloader that has begun cannot take on more files");
    if (other.m_packageName != m_packageName)
        throw std::logic_error("only one package's downloaders can be joined");
    // Joining itself would add nothing new, and Add would be walking the very list it appends to.
    if (&other != this) Add(other.m_files);
}

void Downloader::Begin() {
    if (m_job || IsDone()) return;
    if (m_files.empty()) {
        Succeed();
        Notify(onFinish, true);
        return;
    }
    const auto worker = m_worker.lock();
    if (!worker) throw std::logic_error("the downloader's package has ended");
    // Called on the job's threads, so it only posts. The weak pointer lets the downloader be
    // destroyed while a post is still waiting.
    const auto reportSoon = [weak = weak_from_this(), mainThread = GetMainThread()] {
        mainThread->Post([weak] {
            if (const auto self = weak.lock()) self->Report();
        });
    };
    m_job = std::make_shared<DownloadJob>(m_host, m_files, m_options, reportSoon);
    // The task shares the job, not the downloader, so the job outlives a downloader that is let
    // go; the destructor's Stop then cuts it short.
    worker->Add([job = m_job](const std::stop_token& stop) { job->Run(stop); });
}

void Downloader::Cancel() {
    // Failing first makes Report return early for news already posted. Before Begin there is no
    // job, and the failure alone keeps one from being made.
    Fail("The download was cancelled");
    if (m_job) m_job->Stop();
}

void Downloader::Add(const DownloadList& files) {
    // The views point into the assets, not into the list, so they stay valid when m_files grows.
    std::unordered_set<std::string_view> listed(m_files.size() + files.size());
    for (const auto& file : m_files) listed.insert(file->sha256);
    for (const auto& file : files) {
        // Two assets with the same 40-byte content add 40 bytes and a count of 1.
        if (!listed.insert(file->sha256).second) continue;
        m_files.push_back(file);
        m_progress.totalBytes += static_cast<std::int64_t>(file->size);
        ++m_progress.totalCount;
    }
}

// Any callback may cancel, hence the repeated checks.
void Downloader::Report() {
    if (IsDone()) return;
    // Taking the state lets the job announce again, so a change after this line brings another
    // Report.
    const DownloadJob::State state = m_job->TakeState();
    ReportStarts(state.startedFiles);
    if (IsDone()) return;

    const DownloadProgress before = m_progress;
    m_progress.currentBytes = state.bytes;
    m_progress.currentCount = state.finishedFiles;
    // News of file starts alone changes no count and causes no progress call.
    if (m_progress != before) Notify(onProgress, m_progress);
    if (IsDone()) return;

    if (m_reportedStarts < state.startedFiles) {
        // The time budget ran out before all starts were told. Announcing posts another Report,
        // which carries on from m_reportedStarts, and the end waits until then.
        m_job->Announce();
    } else if (state.ended) {
        if (state.failure) {
            Fail(fmt::format("cannot download {}: {}", state.failure->fileName, state.failure->error));
            Notify(onError, m_packageName, state.failure->fileName, state.failure->error);
        } else {
            Succeed();
        }
        Notify(onFinish, Succeeded());
    }
}

void Downloader::ReportStarts(std::size_t startedFiles) {
    const std::chrono::duration<double> budget = PackageManager::Initialize().TimeBudget();
    const double deadline = GetTime().RealTime() + budget.count();
    while (m_reportedStarts < startedFiles && !IsDone()) {
        Notify(onFileStart, *m_files[m_reportedStarts++]);
        // Checked after the callback, so each round tells at least one start and gets further even
        // on a budget of zero.
        if (GetTime().RealTime() > deadline) return;
    }
}

}  // namespace Platform
