// Where a package's version, manifest and content come from in one play mode. Its operations block, and
// throw when they fail. `ReadContent` may be called from any thread; the rest from one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "platform/packages/manifest.h"

namespace Platform {

struct SourceRequest {
    std::stop_token stop;
    /// For a transfer in which nothing arrives.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    /// Appended to the address when present.
    std::optional<std::int64_t> timeStamp;
};

class PackageSource {
public:
    virtual ~PackageSource() = default;

    /// First of all. Examines the local files, and gives the manifest to start with, which may be null.
    virtual std::shared_ptr<const Manifest> Open(const std::stop_token& stop) = 0;
    virtual std::string ReadVersion(const SourceRequest& request) = 0;
    virtual std::shared_ptr<const Manifest> ReadManifest(const std::string& version,
                                                         const SourceRequest& request) = 0;
    /// Only bytes that match `asset`.
    virtual Bytes ReadContent(const AssetInfo& asset, const SourceRequest& request) = 0;
    virtual void ClearCache() {}
};

}  // namespace Platform
