/*
 * Serves a package from three places: the cache, the files built into the application, and the
 * server. Open comes first, since it takes stock of the cache and returns the built-in manifest if
 * that can be read. ReadManifest then settles the server's manifest and holds it in
 * m_serverManifest, by which RemoveUnlistedFiles clears the cache. ReadContent never downloads.
 * When a built-in file proves damaged, ReadBuiltIn leaves an empty partial file in the cache,
 * which the next Open picks up.
 */
#include "platform/packages/host_source.h"

#include <future>
#include <stop_token>

#include "platform/core/file.h"
#include "platform/core/log.h"
#include "platform/packages/file_names.h"
#include "platform/packages/remote_file.h"

namespace Platform {
namespace {

// For work without which the update can still succeed.
template <typename Work>
void WarnOnFailure(std::string_view consequence, const Work& work) {
    // Catches std::runtime_error alone, which takes in PackageError and std::system_error; a
    // std::bad_alloc still reaches the caller.
    try {
        work();
    } catch (const std::runtime_error& error) {
        Log::Warning("{}: {}", consequence, error.what());
    }
}

}  // namespace

HostSource::HostSource(const std::string& package, const PublicKey& key, std::filesystem::path builtInFolder,
                       std::filesystem::path cacheFolder, const PackageParameters& parameters,
                       HttpClient& http)
    : SignedSource(package, key),
      m_builtIn(package, key, std::move(builtInFolder), parameters.builtInVerifyLevel),
      m_cache(std::move(cacheFolder)),
      m_cacheLevel(parameters.cacheVerifyLevel),
      m_remote(parameters.remoteServices),
      m_http(http) {
    // Remote() dereferences m_remote without a check, so no HostSource may exist with a null one.
    if (!m_remote) throw PackageError("host mode needs remote services");
}

std::shared_ptr<const Manifest> HostSource::Open(const std::stop_token& stop) {
    m_cache.Open(m_cacheLevel, stop);
    std::shared_ptr<const Manifest> manifest;
    WarnOnFailure("Going on without a built-in manifest", [&] { manifest = m_builtIn.Open(stop); });
    // Names with a partial file are verified here apart from what m_builtIn.Open does, and even
    // when that has just failed.
    m_builtIn.Files().Verify(m_cache.PartialNames(), stop);
    return manifest;
}

std::shared_ptr<const Manifest> HostSource::ReadManifest(const std::string& version,
                                                         const SourceRequest& request) {
    bool damagedCopy = false;
    // This also drops the manifest of an earlier call. If the fetch then throws, m_serverManifest
    // stays null and RemoveUnlistedFiles removes nothing.
    m_serverManifest = ReadManifestOnDevice(version, damagedCopy);
    if (!m_serverManifest) m_serverManifest = FetchManifest(version, request, damagedCopy);
    return m_serverManifest;
}

Bytes HostSource::ReadContent(const AssetInfo& asset, const SourceRequest& /*request*/) {
    if (asset.Matches({})) return {};
    std::optional<Bytes> content;
    try {
        content = m_cache.Read(asset);
    } catch (const PackageError&) {
        // The cache has evicted its damaged file by now. With a built-in copy, content stays empty
        // and ReadBuiltIn takes over; without one, the caller hears of the damage rather than of a
        // missing download.
        if (!m_builtIn.Files().Has(asset)) throw;
    }
    if (!content) content = ReadBuiltIn(asset);
    if (!content) throw PackageError(fmt::format("{} has not been downloaded", asset.path));
    return std::move(*content);
}

// An empty asset needs no file. A download of no bytes would never be begun.
bool HostSource::HasLocally(const AssetInfo& asset) {
    return asset.Matches({}) || m_cache.Has(asset) || m_builtIn.Files().Has(asset);
}

void HostSource::RemoveUnlistedFiles() {
    if (!m_serverManifest) return;
    WarnOnFailure("Old files stay in the cache", [this] { m_cache.RemoveUnlisted(*m_serverManifest); });
}

Bytes HostSource::ReadFile(const std::string& name, std::size_t maxSize, const SourceRequest& request) {
    return ReadRemoteFile(m_http, name,
                          {m_remote->GetRemoteMainURL(name), m_remote->GetRemoteFallbackURL(name)}, maxSize,
                          request);
}

// Each copy is checked again against its signature whenever it is used, so neither file need be written
// atomically: a damaged one only costs the fetch.
std::shared_ptr<const Manifest> HostSource::ReadManifestOnDevice(const std::string& version,
                                                                 bool& damagedCopy) {
    const std::filesystem::path& builtIn = m_builtIn.Files().Path();
    const std::pair<std::filesystem::path, std::filesystem::path> copies[] = {
        {m_cache.ManifestPath(), m_cache.SignaturePath()},
        {builtIn / ManifestFileName(PackageName(), version),
         builtIn / SignatureFileName(PackageName(), version)},
    };
    for (const auto& [manifest, signature] : copies) {
        std::error_code missing;
        if (!std::filesystem::exists(manifest, missing)) continue;
        std::optional<Bytes> content;
        std::optional<Bytes> itsSignature;
        try {
            content = ReadCappedFile(manifest, Manifest::maxFileSize);
            itsSignature = ReadCappedFile(signature, PublicKey::signatureSize);
        } catch (const std::runtime_error&) {
        }
        // The signature is read last, so its presence shows that *content is there too. A manifest
        // whose signature cannot be read counts as damaged; one that does not exist was skipped
        // above.
        if (itsSignature && Key().Verifies(*content, *itsSignature)) {
            try {
                return Trust(version, *content, *itsSignature);
            } catch (const PackageError&) {
                continue;  // signed, but for another version: the one that the cache held before
            }
        }
        damagedCopy = true;
    }
    return nullptr;
}

// The server's signature tells whether a damaged copy on the device is the very manifest that it has. Without
// one the manifest is needed for certain, and is fetched beside its signature, until the signature fails.
std::shared_ptr<const Manifest> HostSource::FetchManifest(const std::string& version,
                                                          const SourceRequest& request, bool damagedCopy) {
    const std::string name = ManifestFileName(PackageName(), version);
    std::stop_source stopFetching;
    // A stop source of its own lets this function end the fetch alone, while the caller's stop is
    // still passed on.
    const std::stop_callback passStop(request.stop, [&stopFetching] { stopFetching.request_stop(); });
    SourceRequest fetchRequest = request;
    fetchRequest.stop = stopFetching.get_token();
    std::future<Bytes> fetching;
    if (!damagedCopy) {
        // The task refers to name and fetchRequest. Both are declared before the future, whose
        // destructor waits for the task, so they outlive it on every way out.
        fetching = std::async(std::launch::async, [this, &name, &fetchRequest] {
            return ReadFile(name, Manifest::maxFileSize, fetchRequest);
        });
    }
    Bytes signature;
    try {
        signature = ReadSignature(version, request);
    } catch (const std::exception&) {
        stopFetching.request_stop();  // so that the future's end need not wait for the whole manifest
        throw;
    }
    enum class Copy { Cached, BuiltIn, Fetched } copy = Copy::Cached;
    std::optional<Bytes> content;
    // A fetch under way supplies the content, and both copies on the device are passed over. After
    // damage, the new signature is tried on the cached manifest, then on the built-in one, and the
    // manifest is downloaded only if neither fits. A good manifest beside a broken manifest.sig
    // thus costs just the signature.
    if (fetching.valid()) {
        copy = Copy::Fetched;
        content = fetching.get();
    } else {
        content = ReadSigned(m_cache.ManifestPath(), signature);
    }
    if (!content) {
        copy = Copy::BuiltIn;
        content = ReadSigned(m_builtIn.Files().Path() / name, signature);
    }
    if (!content) {
        copy = Copy::Fetched;
        content = ReadFile(name, Manifest::maxFileSize, request);
    }

    // This comes before Keep, so that a manifest which Trust refuses is never written to the
    // cache.
    auto manifest = Trust(version, *content, signature);
    if (copy == Copy::BuiltIn) return manifest;
    WarnOnFailure("The manifest is not kept", [&] {
        m_cache.CreateFolder();
        // A cached manifest is in place already and needs only its signature replaced. A run that
        // ends between the two writes leaves a pair that fails its check, and the next
        // ReadManifest asks the server again.
        if (copy == Copy::Fetched) m_cache.Keep(m_cache.ManifestPath(), *content);
        m_cache.Keep(m_cache.SignaturePath(), signature);
    });
    return manifest;
}

std::optional<Bytes> HostSource::ReadSigned(const std::filesystem::path& path, ByteView signature) const {
    try {
        Bytes content = ReadCappedFile(path, Manifest::maxFileSize);
        if (Key().Verifies(content, signature)) return content;
    } catch (const std::runtime_error&) {
    }
    return std::nullopt;
}

std::optional<Bytes> HostSource::ReadBuiltIn(const AssetInfo& asset) {
    try {
        return m_builtIn.Files().Read(asset);
    } catch (const PackageError&) {
        // The application's files cannot be removed, so the next run has to be told.
        WarnOnFailure("The damage is not noted", [&] {
            m_cache.CreateFolder();
            const File marker(m_cache.PartialPath(asset), File::Mode::AppendOwn);
        });
        throw;
    }
}

}  // namespace Platform
