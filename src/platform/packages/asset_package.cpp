/*
 * Opens a package's source, keeps the manifest in force, and serves versions, updates, downloads
 * and loads from the two. Most reading runs on one of two workers; RunOn then brings the result
 * back to the main thread, where members change and the operation ends. LoadAsset is the exception
 * and reads on the calling thread. Work holds a shared pointer to the source it began with, so
 * initialising again does not pull that away. Calls made too early return an operation that has
 * failed, not an exception.
 */
#include "platform/packages/asset_package.h"

#include <algorithm>
#include <utility>

#include "platform/core/json.h"
#include "platform/engine/application.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/settings.h"
#include "platform/engine/time.h"
#include "platform/net/http_client.h"
#include "platform/packages/host_source.h"
#include "platform/packages/package_manager.h"
#include "platform/packages/simulated_source.h"
#include "platform/packages/web_source.h"
#include "platform/packages/worker.h"

namespace Platform {
namespace {

constexpr const char* packagesFolder = "packages";

std::shared_ptr<PackageSource> MakeSource(const std::string& package, const PackageParameters& parameters) {
    if (parameters.mode == PlayMode::EditorSimulation) {
        return std::make_shared<SimulatedSource>(package, parameters.sourceFolder);
    }
    // The simulation has returned by now, so it works without a package key.
    CheckPackageKey(GetSettings());
    const PublicKey key(GetSettings().packageKey);
    const auto builtIn = GetApplication().dataPath / packagesFolder;
    if (parameters.mode == PlayMode::Host) {
        const auto cache = GetApplication().persistentDataPath / packagesFolder / package;
        return std::make_shared<HostSource>(package, key, builtIn, cache, parameters, GetHttpClient());
    }
    if (parameters.mode == PlayMode::Web) {
        std::string url;
        ReadField(GetSettings().Section("web"), "packageUrl", url);
        if (!url.empty()) return std::make_shared<WebSource>(package, key, url, GetHttpClient());
        // Without a URL in the settings, web mode reads the built-in packages at the Low level,
        // whatever `builtInVerifyLevel` says.
        return std::make_shared<BuiltInSource>(package, key, builtIn, VerifyLevel::Low);
    }
    return std::make_shared<BuiltInSource>(package, key, builtIn, parameters.builtInVerifyLevel);
}

// Runs `step` for an operation that is still running, and fails the operation with what it throws.
template <typename Step>
void Attempt(Operation& operation, const Step& step) {
    try {
        // An operation may end while its work is still running, for instance when its handle is
        // released. The step is then skipped and the late result dropped.
        if (!operation.IsDone()) step();
    } catch (const std::exception& error) {
        operation.Fail(error.what());
    }
}

// Runs `work` on the worker. Back on the main thread, hands its result to `apply` and ends `operation`,
// unless that has ended meanwhile.
template <typename Work, typename Apply>
void RunOn(Worker& worker, std::shared_ptr<Operation> operation, Work work, Apply apply) {
    worker.Add([=, mainThread = GetMainThread()](const std::stop_token& stop) mutable {
        std::function<void()> finish;
        try {
            // `work` runs here on the worker, while the capture is being made. Only `apply` waits
            // for the main thread.
            finish = [apply = std::move(apply), result = work(stop)]() mutable { apply(std::move(result)); };
        } catch (const std::exception& error) {
            // The failure travels as a function that throws, so Attempt handles it just as it
            // handles an exception from `apply`.
            finish = [reason = std::string(error.what())] { throw PackageError(reason); };
        }
        // Both are moved, so the worker gives up its hold on the operation and the rest happens on
        // the main thread.
        mainThread->Post([operation = std::move(operation), finish = std::move(finish)] {
            Attempt(*operation, finish);
            // Reached after a failed step too, so this relies on an ended operation keeping its
            // first outcome.
            operation->Succeed();
        });
    });
}

}  // namespace

// Loads have a worker of their own, so they do not queue behind updates. The update worker is
// shared because downloaders hold on to it as well.
AssetPackage::AssetPackage(std::string name)
    : m_name(std::move(name)),
      m_updateWorker(std::make_shared<Worker>()),
      m_loadWorker(std::make_unique<Worker>()) {}

AssetPackage::~AssetPackage() = default;

std::string AssetPackage::Version() const {
    return m_manifest ? m_manifest->Version() : "";
}

// A call during a running initialisation returns that one and ignores the new parameters. After a
// failed one it starts afresh.
std::shared_ptr<Operation> AssetPackage::Initialize(PackageParameters parameters) {
    if (IsInitialized()) throw std::logic_error(m_name + " is already initialised");
    if (m_initialization && !m_initialization->IsDone()) return m_initialization;
    return Reinitialize(std::move(parameters));
}

// Drops the old source and manifest at once, so Version is empty until the new source has opened.
std::shared_ptr<Operation> AssetPackage::Reinitialize(PackageParameters parameters) {
    // Ending an initialisation that is still running makes Attempt skip its result, which would
    // otherwise overwrite the newer source.
    if (m_initialization) m_initialization->Fail("a later initialisation took its place");
    m_initialization = std::make_shared<Operation>();
    m_source.reset();
    m_manifest.reset();
    Attempt(*m_initialization, [&] {
        // Runs inside Attempt, so bad settings fail the operation instead of throwing at the
        // caller.
        const auto source = MakeSource(m_name, parameters);
        const auto open = [source](const std::stop_token& stop) { return source->Open(stop); };
        RunOn(*m_updateWorker, m_initialization, open, [this, source](auto manifest) {
            m_source = source;
            m_manifest = std::move(manifest);
        });
    });
    return m_initialization;
}

std::shared_ptr<VersionRequest> AssetPackage::RequestVersion(bool appendTimeStamp,
                                                             std::chrono::milliseconds timeout) {
    auto request = std::make_shared<VersionRequest>();
    if (!CheckInitialized(*request)) return request;
    // The clock is read here, on the calling thread, and the worker gets just the number.
    const auto timeStamp = appendTimeStamp ? std::optional(GetTime().UnixSeconds()) : std::nullopt;
    const auto read = [source = m_source, timeout, timeStamp](const std::stop_token& stop) {
        return source->ReadVersion({stop, timeout, timeStamp});
    };
    RunOn(*m_updateWorker, request, read,
          [request](std::string version) { request->version = std::move(version); });
    return request;
}

std::shared_ptr<Operation> AssetPackage::UpdateManifest(std::string version,
                                                        std::chrono::milliseconds timeout) {
    auto update = std::make_shared<Operation>();
    if (!CheckInitialized(*update)) return update;
    const auto read = [source = m_source, version = std::move(version),
                       timeout](const std::stop_token& stop) {
        return source->ReadManifest(version, {stop, timeout});
    };
    // The capture remembers which source the manifest came from. If Reinitialize has replaced or
    // dropped it meanwhile, the manifest is refused, as it would not belong to the source now in
    // use.
    RunOn(*m_updateWorker, update, read, [this, source = m_source](auto manifest) {
        if (source != m_source) throw PackageError(m_name + " was initialised again meanwhile");
        m_manifest = std::move(manifest);
    });
    return update;
}

std::shared_ptr<Downloader> AssetPackage::CreateDownloader(const DownloadOptions& options) {
    return CreateDownloaderFor([](const AssetInfo&) { return true; }, options);
}

std::shared_ptr<Downloader> AssetPackage::CreateDownloader(const std::vector<std::string>& tags,
                                                           const DownloadOptions& options) {
    // Captures `tags` by reference, which is sound because the filter is used only before the call
    // returns. An empty list of tags matches no asset.
    const auto isTagged = [&](const AssetInfo& asset) {
        return std::ranges::any_of(tags, [&](const std::string& tag) { return asset.HasTag(tag); });
    };
    return CreateDownloaderFor(isTagged, options);
}

std::shared_ptr<Downloader> AssetPackage::CreateDownloaderFor(
    const std::function<bool(const AssetInfo&)>& wanted, const DownloadOptions& options) {
    std::shared_ptr<Downloader> downloader(new Downloader(m_name, options));
    const auto host = std::dynamic_pointer_cast<HostSource>(m_source);
    // Only a host source has anything to download. For the others the downloader comes back empty,
    // and without a manifest it comes back failed.
    if (!CheckManifest(*downloader) || !host) return downloader;

    DownloadList missing;
    for (const AssetInfo& asset : m_manifest->Assets()) {
        // The pointer leads into the manifest, so the manifest goes into the list with it;
        // UpdateManifest may replace `m_manifest` before the download is over.
        if (wanted(asset) && !host->HasLocally(asset)) missing.emplace_back(m_manifest, &asset);
    }
    downloader->m_host = host;
    downloader->m_worker = m_updateWorker;
    downloader->Add(missing);
    // Nobody need begin an empty downloader.
    if (missing.empty()) m_updateWorker->Add([host](const std::stop_token&) { host->RemoveUnlistedFiles(); });
    return downloader;
}

std::shared_ptr<Operation> AssetPackage::ClearCache() {
    auto clearing = std::make_shared<Operation>();
    if (!CheckInitialized(*clearing)) return clearing;
    const auto clear = [source = m_source](const std::stop_token&) {
        source->ClearCache();
        // RunOn stores what the work returns and passes it on, so work without a result returns an
        // empty value.
        return std::monostate();
    };
    RunOn(*m_updateWorker, clearing, clear, [](std::monostate) {});
    return clearing;
}

// Gives copies, which stay valid when the manifest is replaced. Without a manifest the list is
// empty.
std::vector<AssetInfo> AssetPackage::GetAssetInfos(std::string_view tag) const {
    std::vector<AssetInfo> tagged;
    if (!m_manifest) return tagged;
    for (const AssetInfo& asset : m_manifest->Assets()) {
        if (asset.HasTag(tag)) tagged.push_back(asset);
    }
    return tagged;
}

std::shared_ptr<AssetHandle> AssetPackage::LoadAsset(std::string_view location, AssetType preferredType) {
    auto handle = OpenHandle(location, preferredType);
    // Skipped when OpenHandle has failed, so `m_info` is never null here.
    Attempt(*handle, [&] { handle->Hold(m_source->ReadContent(*handle->m_info, {})); });
    handle->Succeed();
    return handle;
}

std::shared_ptr<AssetHandle> AssetPackage::LoadAssetAsync(std::string_view location,
                                                          AssetType preferredType) {
    auto handle = OpenHandle(location, preferredType);
    if (handle->IsDone()) return handle;
    // The worker gets its own copy of the asset's details, because Release may clear the handle's
    // fields during the read.
    const auto read = [source = m_source, asset = *handle->m_info](const std::stop_token& stop) {
        // Checked before the read, so loads still in the queue at the end finish without reading.
        if (stop.stop_requested()) throw PackageError("the application is ending");
        return source->ReadContent(asset, {stop});
    };
    // If the handle is released first, Attempt skips Hold, which would otherwise read through a
    // null `m_info`.
    RunOn(*m_loadWorker, handle, read, [handle](Bytes content) { handle->Hold(std::move(content)); });
    return handle;
}

// Ends the handle only on failure, so a handle that is done on return holds no asset. It shares
// the manifest that `m_info` points into, which keeps the pointer valid after an update.
std::shared_ptr<AssetHandle> AssetPackage::OpenHandle(std::string_view location,
                                                      AssetType preferredType) const {
    auto handle = std::make_shared<AssetHandle>();
    if (!CheckManifest(*handle)) return handle;
    handle->m_source = m_source;
    handle->m_manifest = m_manifest;
    Attempt(*handle, [&] { handle->m_info = &m_manifest->Locate(location, preferredType); });
    return handle;
}

// Adds why the last initialisation failed, if it did: package `ui` with the error `timed out`
// gives "ui is not initialised: timed out".
bool AssetPackage::CheckInitialized(Operation& operation) const {
    if (IsInitialized()) return true;
    const std::string reason = m_initialization ? m_initialization->Error() : "";
    operation.Fail(fmt::format("{} is not initialised{}{}", m_name, reason.empty() ? "" : ": ", reason));
    return false;
}

// Either check reports by failing the operation, so the result is read from its state. It must
// therefore be given an operation that has not ended yet.
bool AssetPackage::CheckManifest(Operation& operation) const {
    if (CheckInitialized(operation) && !m_manifest) operation.Fail(m_name + " has no manifest yet");
    return !operation.IsDone();
}

}  // namespace Platform
