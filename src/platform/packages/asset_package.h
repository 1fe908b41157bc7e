// One named set of assets: its version, its manifest, its downloads and its loads. Main thread only.
//
// Initialisation, requests, downloads and cache clearing run off the main thread, one at a time in the order
// in which they were asked for, so a retry never meets what a cancelled download is still doing. Loads wait
// for none of them. On a package that is not initialised, operations fail and say why.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/operation.h"
#include "platform/packages/asset_handle.h"
#include "platform/packages/downloader.h"
#include "platform/packages/manifest.h"
#include "platform/packages/package_parameters.h"

namespace Platform {

class PackageSource;
class Worker;

class VersionRequest final : public Operation {
public:
    /// Empty unless it succeeded.
    std::string version;
};

/// Made by `PackageManager::CreatePackage`.
class AssetPackage {
public:
    AssetPackage(const AssetPackage&) = delete;
    AssetPackage& operator=(const AssetPackage&) = delete;
    ~AssetPackage();

    const std::string& Name() const { return m_name; }
    bool IsInitialized() const { return m_source != nullptr; }
    /// Of the manifest in use; empty when there is none.
    std::string Version() const;

    /// Examines the local files and starts on the built-in manifest, which only host mode can do without.
    /// May be tried again after a failure; while it runs, gives the running operation. Throws
    /// `std::logic_error` once it has succeeded.
    std::shared_ptr<Operation> Initialize(PackageParameters parameters);
    /// The same from any state. The package is not initialised until this succeeds.
    std::shared_ptr<Operation> Reinitialize(PackageParameters parameters);

    /// The server's current version; in offline mode, the built-in one. The time stamp gets the request
    /// past caches.
    std::shared_ptr<VersionRequest> RequestVersion(bool appendTimeStamp, std::chrono::milliseconds timeout);
    /// Switches to that version's manifest, if it is signed for the application's key and names this package
    /// and that version. Otherwise the manifest in use stays.
    std::shared_ptr<Operation> UpdateManifest(std::string version, std::chrono::milliseconds timeout);

    /// For the manifest's files that are neither built in nor cached, those found damaged included. When
    /// it succeeds, or at once if it has nothing to fetch, cached files that the manifest does not list are
    /// removed. Without a manifest, the downloader has already failed.
    std::shared_ptr<Downloader> CreateDownloader(const DownloadOptions& options);
    /// The same for the assets that carry one of `tags`.
    std::shared_ptr<Downloader> CreateDownloader(const std::vector<std::string>& tags,
                                                 const DownloadOptions& options);
    /// The cache variant. A file holds one asset and depends on no other, so it selects the same files.
    std::shared_ptr<Downloader> CreateCacheDownloader(const std::vector<std::string>& tags,
                                                      const DownloadOptions& options) {
        return CreateDownloader(tags, options);
    }

    /// Removes everything that this package has downloaded.
    std::shared_ptr<Operation> ClearCache();

    /// In the manifest's order, which is by path.
    std::vector<AssetInfo> GetAssetInfos(std::string_view tag) const;

    /// `Manifest::Locate` says what a location is. The handle is done on return, and holds an asset only if
    /// its bytes have the manifest's digest. A file that does not is given up, so that the next downloader
    /// fetches it.
    std::shared_ptr<AssetHandle> LoadAsset(std::string_view location, AssetType preferredType);
    /// The same, reading and checking off the main thread.
    std::shared_ptr<AssetHandle> LoadAssetAsync(std::string_view location, AssetType preferredType);

private:
    friend class PackageManager;

    explicit AssetPackage(std::string name);

    std::shared_ptr<Downloader> CreateDownloaderFor(const std::function<bool(const AssetInfo&)>& wanted,
                                                    const DownloadOptions& options);
    std::shared_ptr<AssetHandle> OpenHandle(std::string_view location, AssetType preferredType) const;
    /// Fails `operation` if not.
    bool CheckInitialized(Operation& operation) const;
    bool CheckManifest(Operation& operation) const;

    std::string m_name;
    std::shared_ptr<Operation> m_initialization;
    std::shared_ptr<PackageSource> m_source;
    std::shared_ptr<const Manifest> m_manifest;
    std::shared_ptr<Worker> m_updateWorker;
    std::unique_ptr<Worker> m_loadWorker;
};

}  // namespace Platform
