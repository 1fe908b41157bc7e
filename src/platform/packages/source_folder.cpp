/*
 * Builds a package's asset list from a folder in two passes. The first walks the folder, records
 * the type, size and digest of each file that is not left out, and sorts the result. The second
 * runs only if there is a tag file, and adds tags to the assets whose paths fit its patterns, so
 * it needs the finished list.
 */
#include "platform/packages/source_folder.h"

#include <fnmatch.h>

#include <algorithm>

#include "platform/core/digest.h"
#include "platform/core/file.h"
#include "platform/core/json.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace Platform {
namespace {

constexpr const char* tagsFileName = "tags.json";

std::vector<AssetInfo> ListAssets(const fs::path& folder) {
    std::error_code error;
    fs::recursive_directory_iterator entry(folder, fs::directory_options::follow_directory_symlink, error);
    // Covers the opening of the folder. The steps of the loop below use the throwing increment,
    // whose `filesystem_error` is a `system_error` too.
    if (error) throw std::system_error(error, "cannot list " + folder.string());
    std::vector<AssetInfo> assets;
    for (; entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path relative = entry->path().lexically_relative(folder);
        if (relative.filename().native().starts_with('.')) {
            // Keeps the walk out of a hidden directory, so a file such as ".git/config" is left
            // out although its own name has no leading dot.
            entry.disable_recursion_pending();
        } else if (!entry->is_directory() && relative != tagsFileName) {
            assets.push_back({.path = relative,
                              .type = relative.extension() == ".json" ? AssetType::Template : AssetType::Text,
                              .size = entry->file_size(),
                              .sha256 = Digest(Digest::Algorithm::Sha256).AddFile(*entry).Finish()});
        }
    }
    // Directory iteration has no defined order; sorting gives the same list for the same files on
    // any machine.
    std::ranges::sort(assets, {}, &AssetInfo::path);
    return assets;
}

void ApplyTag(const std::string& tag, const std::string& pattern, std::vector<AssetInfo>& assets) {
    bool used = false;
    for (AssetInfo& asset : assets) {
        // Without FNM_PATHNAME among the flags a "*" crosses slashes, so "*.bank" fits
        // "sounds/a.bank" as well as "a.bank".
        if (fnmatch(pattern.c_str(), asset.path.c_str(), 0) != 0) continue;
        // Two patterns of one tag may fit the same asset, which still gets the tag once. The
        // second pattern counts as used all the same, so it raises no warning.
        if (!asset.HasTag(tag)) asset.tags.push_back(tag);
        used = true;
    }
    if (!used) Log::Warning("{}: \"{}\" fits no asset", tagsFileName, pattern);
}

void ApplyTags(const fs::path& file, std::vector<AssetInfo>& assets) {
    try {
        const Json tags = ParseJson(ReadFileText(file));
        if (!tags.is_object()) throw JsonError("expected an object");
        for (const auto& tag : tags.items()) {
            std::vector<std::string> patterns;
            ReadField(tags, tag.key(), patterns);
            for (const std::string& pattern : patterns) ApplyTag(tag.key(), pattern, assets);
        }
    } catch (const JsonError& error) {
        // Adds the file's path, which the JSON error need not mention. Exceptions of other types
        // pass through unchanged.
        throw PackageError(fmt::format("{}: {}", file.string(), error.what()));
    }
}

}  // namespace

std::vector<AssetInfo> DescribeSourceFolder(const fs::path& folder) {
    std::vector<AssetInfo> assets = ListAssets(folder);
    if (fs::exists(folder / tagsFileName)) ApplyTags(folder / tagsFileName, assets);
    return assets;
}

}  // namespace Platform
