// A package that is updated from a server. Content comes from the cache or from the application's files.
#pragma once

#include "platform/packages/built_in_source.h"
#include "platform/packages/package_cache.h"

namespace Platform {

class HttpClient;

class HostSource final : public SignedSource {
public:
    /// `http` outlives it.
    HostSource(const std::string& package, const PublicKey& key, std::filesystem::path builtInFolder,
               std::filesystem::path cacheFolder, const PackageParameters& parameters, HttpClient& http);

    std::shared_ptr<const Manifest> Open(const std::stop_token& stop) override;
    Bytes ReadContent(const AssetInfo& asset, const SourceRequest& request) override;
    void ClearCache() override { m_cache.Clear(); }

    /// A copy on the device that is signed for that version is used without asking the server.
    std::shared_ptr<const Manifest> ReadManifest(const std::string& version,
                                                 const SourceRequest& request) override;
    /// Any thread; does not touch the disk.
    bool HasLocally(const AssetInfo& asset);
    /// Goes by the server's manifest, and does nothing before there is one: the built-in manifest is older
    /// than the cache. A failure is only logged.
    void RemoveUnlistedFiles();

    PackageCache& Cache() { return m_cache; }
    const IRemoteServices& Remote() const { return *m_remote; }

private:
    Bytes ReadFile(const std::string& name, std::size_t maxSize, const SourceRequest& request) override;
    /// Notes whether a copy that may be of that version failed its check.
    std::shared_ptr<const Manifest> ReadManifestOnDevice(const std::string& version, bool& damagedCopy);
    std::shared_ptr<const Manifest> FetchManifest(const std::string& version, const SourceRequest& request,
                                                  bool damagedCopy);
    /// The file, if `signature` fits it.
    std::optional<Bytes> ReadSigned(const std::filesystem::path& path, ByteView signature) const;
    std::optional<Bytes> ReadBuiltIn(const AssetInfo& asset);

    BuiltInSource m_builtIn;
    PackageCache m_cache;
    VerifyLevel m_cacheLevel;
    std::shared_ptr<const IRemoteServices> m_remote;
    HttpClient& m_http;
    std::shared_ptr<const Manifest> m_serverManifest;
};

}  // namespace Platform
