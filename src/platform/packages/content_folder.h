// A folder of files that are named after their digests, and a record of those believed to be whole.
// Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/packages/manifest.h"

namespace Platform {

/// Throws when the file cannot be read or is longer than `maxSize`.
Bytes ReadCappedFile(const std::filesystem::path& path, std::size_t maxSize);

/// Whether a content file can be read and has the digest that is its name.
bool IsWholeContentFile(const std::filesystem::path& path);

class ContentFolder {
public:
    explicit ContentFolder(std::filesystem::path path) : m_path(std::move(path)) {}

    const std::filesystem::path& Path() const { return m_path; }

    /// Records every content file with its size, and gives their names. A missing folder holds none.
    std::vector<std::string> Scan();
    /// Hashes the recorded files among `names`. Forgets those that are damaged, and gives their names.
    std::vector<std::string> Verify(const std::vector<std::string>& names, const std::stop_token& stop);

    // These two go by the record, and do not touch the disk.
    bool Has(const AssetInfo& asset) const;
    std::optional<std::uint64_t> RecordedSize(const std::string& name) const;

    void Record(const std::string& name, std::uint64_t size);
    void Forget(const std::string& name);

    /// Nothing when there is no such file. Throws when it is there but does not match; either way it is
    /// forgotten.
    std::optional<Bytes> Read(const AssetInfo& asset);

private:
    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::uint64_t> m_sizes;
};

}  // namespace Platform
