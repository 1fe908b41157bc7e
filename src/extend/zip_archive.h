// Reading and writing zip archives, over libzip. Failures throw `std::runtime_error`.
// Any thread; one thread to an object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/file.h"

struct zip;

namespace GlobalUtils::Detail {

using ZipHandle = std::unique_ptr<zip, void (*)(zip*)>;

class ZipReader {
public:
    static constexpr std::size_t chunkSize = 2048;

    explicit ZipReader(const std::filesystem::path& archive);

    std::uint64_t EntryCount() const;
    /// As the archive's maker chose it, so not to be trusted as a path.
    std::string EntryName(std::uint64_t index) const;
    /// Gives the count of bytes written. Throws also when the data does not match the entry's checksum.
    std::uint64_t CopyEntry(std::uint64_t index, Platform::File& out) const;

private:
    ZipHandle m_archive;
};

/// The archive appears, or replaces an older one, only in `Finish`.
class ZipWriter {
public:
    explicit ZipWriter(std::filesystem::path archive);

    /// Deflated, and stamped with the current time. The file's content is read in `Finish`.
    void AddFile(const std::string& entryName, const std::filesystem::path& file);
    void Finish();

private:
    std::filesystem::path m_path;
    ZipHandle m_archive;
};

}  // namespace GlobalUtils::Detail
