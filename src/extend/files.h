// File and folder helpers for the game code. Any thread, unless noted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/bytes.h"

namespace GlobalUtils {

/// Nothing for an empty name. Throws `std::system_error` when the file is missing or unreadable.
std::optional<Platform::Bytes> ReadFile(const std::string& file);
/// 0 when there is no such file.
std::int64_t GetFileSize(const std::string& file);

// These create the destination's folder and replace a file that is there. They do nothing when an argument
// is empty, `file` is missing or the destination is `file` itself, and throw when they fail. The file's name
// follows `destDir` directly, so end that with "/".
void CopyFile(const std::string& file, const std::string& destDir);
void CopyFileEx(const std::string& file, const std::string& destfile);
void MoveFile(const std::string& file, const std::string& destDir);

/// Appends the files below `dirPath` whose name matches `search` (with "*" and "?"), unless their path
/// contains `exclude` or is in `files` already. A folder's own files come before its subfolders'.
void CollectFiles(const std::string& dirPath, std::vector<std::string>& files, std::string_view search,
                  std::string_view exclude);

/// The application's folder with each "Assets" replaced by "WWWResource". Main thread only.
std::string GetWWWResourcePath();

}  // namespace GlobalUtils
