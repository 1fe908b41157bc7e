// What the file, digest and zip helpers share. Not for the game code. Any thread.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace GlobalUtils::Detail {

/// False also when the system cannot tell.
bool IsFile(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);

/// Each entry's path, sorted. A link back to a folder on the way here is left out, so that a walk ends.
/// Throws when the folder cannot be listed.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

std::string WithForwardSlashes(std::string_view path);

/// Gives what `work` gives; its error is raised anew with `prefix` before the message.
template <typename Work>
auto WithErrorPrefix(const std::string& prefix, Work work) {
    try {
        return work();
    } catch (const std::exception& error) {
        throw std::runtime_error(prefix + error.what());
    }
}

}  // namespace GlobalUtils::Detail
