// A content file on its way into the cache, hashed as it grows. What has been written stays on disk for a
// later try or a later run. One thread to an object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>

#include "platform/core/digest.h"
#include "platform/core/file.h"
#include "platform/packages/manifest.h"

namespace Platform {

/// A failure of the disk throws `std::system_error`.
class PartialFile {
public:
    /// Carries on from the plain file at `path`; anything else there is replaced. After a stop it may not
    /// have read it all, and must not be used.
    PartialFile(const std::filesystem::path& path, const AssetInfo& asset, const std::stop_token& stop);

    std::uint64_t Size() const { return m_size; }
    bool IsFull() const { return m_size == m_asset.size; }

    /// Throws `PackageError`, and starts over, rather than grow beyond the asset's size.
    void Append(ByteView piece);
    void StartOver();
    /// For a full file: whether it is the asset. If not, it starts over.
    bool Verify();

private:
    const AssetInfo& m_asset;
    File m_file;
    Digest m_digest{Digest::Algorithm::Sha256};
    std::uint64_t m_size = 0;
};

}  // namespace Platform
