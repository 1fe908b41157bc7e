#include "platform/packages/host_source.h"

#include "platform/core/file.h"
#include "platform/core/log.h"
#include "platform/packages/remote_file.h"

namespace Platform {
namespace {

// For work without which the update can still succeed.
template <typename Work>
void WarnOnFailure(std::string_view consequence, const Work& work) {
    try {
        work();
    } catch (const std::runtime_error& error) {
        Log::Warning("{}: {}", consequence, error.what());
    }
}

}  // namespace

HostSource::HostSource(const std::string& package, const PublicKey& key, std::filesystem::path builtInFolder,
                       std::filesystem::path cacheFolder, const PackageParameters& parameters)
    : SignedSource(package, key),
      m_builtIn(package, key, std::move(builtInFolder), parameters.builtInVerifyLevel),
      m_cache(std::move(cacheFolder)),
      m_cacheLevel(parameters.cacheVerifyLevel),
      m_remote(parameters.remoteServices) {
    if (!m_remote) throw PackageError("host mode needs remote services");
}

std::shared_ptr<const Manifest> HostSource::Open(const std::stop_token& stop) {
    m_cache.Open(m_cacheLevel, stop);
    std::shared_ptr<const Manifest> manifest;
    WarnOnFailure("Going on without a built-in manifest", [&] { manifest = m_builtIn.Open(stop); });
    m_builtIn.Files().Verify(m_cache.PartialNames(), stop);
    return manifest;
}

std::shared_ptr<const Manifest> HostSource::ReadManifest(const std::string& version,
                                                         const SourceRequest& request) {
    m_serverManifest = SignedSource::ReadManifest(version, request);
    return m_serverManifest;
}

Bytes HostSource::ReadContent(const AssetInfo& asset, const SourceRequest& /*request*/) {
    if (asset.Matches({})) return {};
    std::optional<Bytes> content;
    try {
        content = m_cache.Read(asset);
    } catch (const PackageError&) {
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
    return ReadRemoteFile(name, {m_remote->GetRemoteMainURL(name), m_remote->GetRemoteFallbackURL(name)},
                          maxSize, request);
}

// The server's signature tells whether a copy on the device is the very manifest that it has.
Bytes HostSource::ReadManifestFile(const std::string& name, ByteView signature,
                                   const SourceRequest& request) {
    for (const auto& copy : {m_cache.ManifestPath(), m_builtIn.Files().Path() / name}) {
        try {
            Bytes content = ReadCappedFile(copy, Manifest::maxFileSize);
            if (Key().Verifies(content, signature)) return content;
        } catch (const std::runtime_error&) {
            continue;
        }
    }
    Bytes content = ReadFile(name, Manifest::maxFileSize, request);
    if (!Key().Verifies(content, signature)) return content;
    WarnOnFailure("The manifest is not kept", [&] {
        m_cache.CreateFolder();
        File(m_cache.ManifestPath(), File::Mode::Replace).Write(content);
    });
    return content;
}

std::optional<Bytes> HostSource::ReadBuiltIn(const AssetInfo& asset) {
    try {
        return m_builtIn.Files().Read(asset);
    } catch (const PackageError&) {
        // The application's files cannot be removed, so the next run has to be told.
        WarnOnFailure("The damage is not noted", [&] {
            m_cache.CreateFolder();
            const File marker(m_cache.PartialPath(asset), File::Mode::Append);
        });
        throw;
    }
}

}  // namespace Platform
