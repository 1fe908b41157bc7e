#include "extend/file_support.h"

#include <algorithm>

#include "platform/core/text.h"

namespace fs = std::filesystem;

namespace GlobalUtils::Detail {
namespace {

bool LeadsBack(const fs::path& link) {
    std::error_code ignored;
    for (fs::path above = link; above.has_relative_path();) {
        above = above.parent_path();
        if (fs::equivalent(above, link, ignored)) return true;
    }
    return false;
}

}  // namespace

bool IsFile(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

bool IsFolder(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

std::vector<std::string> ListFolder(const fs::path& folder) {
    std::vector<std::string> paths;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (!entry.is_symlink() || !LeadsBack(entry.path())) paths.push_back(entry.path().string());
    }
    std::ranges::sort(paths);
    return paths;
}

std::string WithForwardSlashes(std::string_view path) {
    return Platform::ReplaceAll(path, "\\", "/");
}

}  // namespace GlobalUtils::Detail
