#include "extend/files.h"

#include <unordered_set>

#include "extend/file_support.h"
#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/engine/application.h"

using namespace Platform;
using namespace GlobalUtils::Detail;
namespace fs = std::filesystem;

namespace GlobalUtils {
namespace {

std::string mWWWResourcePath;

void Copy(const fs::path& file, const fs::path& target) {
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
}

void Move(const fs::path& file, const fs::path& target) {
    try {
        fs::rename(file, target);
    } catch (const fs::filesystem_error& error) {
        if (error.code() != std::errc::cross_device_link) throw;
        if (!IsFolder(target)) fs::remove(target);
        fs::copy_file(file, target);
        fs::remove(file);
    }
}

void Transfer(void (*transfer)(const fs::path&, const fs::path&), const std::string& label,
              const std::string& file, const fs::path& folder, const fs::path& target) {
    if (!IsFile(file)) return;
    if (!folder.empty()) fs::create_directories(folder);
    if (std::error_code ignored; fs::equivalent(file, target, ignored)) return;
    WithErrorPrefix(label + file + " has error:", [&] { transfer(file, target); });
}

std::string NameOf(const fs::path& file) {
    return file.filename().string();
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // Where to try again, with one more character given to the latest "*".
    bool starSeen = false;
    std::string_view retryName;
    std::string_view retryPattern;
    while (!name.empty()) {
        if (pattern.starts_with('*')) {
            pattern.remove_prefix(1);
            starSeen = true;
            retryName = name;
            retryPattern = pattern;
            continue;
        }
        const char32_t character = TakeCodePoint(name);
        if (!pattern.empty()) {
            const char32_t wanted = TakeCodePoint(pattern);
            if (wanted == U'?' || wanted == character) continue;
        }
        if (!starSeen) return false;
        TakeCodePoint(retryName);
        name = retryName;
        pattern = retryPattern;
    }
    return pattern.find_first_not_of('*') == std::string_view::npos;
}

/// Calls `visit` for the files of `folder`, then for those of each subfolder.
void WalkFiles(const std::string& folder, const std::function<void(const std::string&)>& visit) {
    if (!IsFolder(folder)) return;
    std::vector<std::string> subfolders;
    for (const std::string& entry : ListFolder(folder)) {
        if (IsFolder(entry)) {
            subfolders.push_back(WithForwardSlashes(entry));
        } else {
            visit(entry);
        }
    }
    for (const std::string& subfolder : subfolders) WalkFiles(subfolder, visit);
}

}  // namespace

std::optional<Bytes> ReadFile(const std::string& file) {
    if (file.empty()) return std::nullopt;
    return ReadFileBytes(file);
}

std::int64_t GetFileSize(const std::string& file) {
    return IsFile(file) ? static_cast<std::int64_t>(fs::file_size(file)) : 0;
}

void CopyFile(const std::string& file, const std::string& destDir) {
    if (!destDir.empty()) Transfer(Copy, "Copy File:", file, destDir, destDir + NameOf(file));
}

void CopyFileEx(const std::string& file, const std::string& destfile) {
    if (!destfile.empty()) Transfer(Copy, "Copy File:", file, fs::path(destfile).parent_path(), destfile);
}

void MoveFile(const std::string& file, const std::string& destDir) {
    if (!destDir.empty()) Transfer(Move, "Move File:", file, destDir, destDir + NameOf(file));
}

void CollectFiles(const std::string& dirPath, std::vector<std::string>& files, std::string_view search,
                  std::string_view exclude) {
    std::unordered_set<std::string> known(files.begin(), files.end());
    WalkFiles(dirPath, [&](const std::string& file) {
        if (!MatchesPattern(NameOf(file), search)) return;
        if (!exclude.empty() && file.find(exclude) != std::string::npos) return;
        if (const auto [path, isNew] = known.insert(WithForwardSlashes(file)); isNew) files.push_back(*path);
    });
}

std::string GetWWWResourcePath() {
    if (mWWWResourcePath.empty()) {
        mWWWResourcePath = ReplaceAll(GetApplication().dataPath.string(), "Assets", "WWWResource");
    }
    return mWWWResourcePath;
}

}  // namespace GlobalUtils
