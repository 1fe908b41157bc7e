// Where an archive's entry is unpacked to. Entry names come from outside. Any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace GlobalUtils::Detail {

struct ZipEntryTarget {
    /// Relative to the destination, and without "..".
    std::filesystem::path folder;
    /// Empty for a folder entry.
    std::string fileName;
};

/// "\" counts as "/". Every "ResourceBundle/" and "StreamingAssets/" is removed from the entry's folder, and
/// then its first level. Throws `std::runtime_error` when what remains would leave the destination.
ZipEntryTarget TargetOfZipEntry(std::string_view entryName);

/// Creates the target's folder below `destination` and gives its real path. Throws `std::runtime_error`,
/// creating nothing, when a link that is already there would lead it outside.
std::filesystem::path CreateTargetFolder(const std::filesystem::path& destination,
                                         const ZipEntryTarget& target);

}  // namespace GlobalUtils::Detail
