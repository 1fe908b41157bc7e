// Looking into a folder that need not be there. Any thread.
#pragma once

#include <filesystem>
#include <vector>

namespace Platform {

/// In no particular order. A folder that is missing or cannot be read has none; this never fails.
inline std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error); entry != end(entry);
         entry.increment(error)) {
        entries.push_back(entry->path());
    }
    return entries;
}

}  // namespace Platform
