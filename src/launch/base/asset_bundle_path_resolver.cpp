/*
 * Builds bundle paths as strings for two places: inside the package, from the application's data
 * path, and in a folder below the persistent data path. Package paths are formatted afresh and
 * touch no disk, but asking for the dependency file's path goes through the cache folder and so
 * may create it.
 */
#include "launch/base/asset_bundle_path_resolver.h"

#include <fmt/core.h>

#include "platform/engine/application.h"

using namespace Platform;

namespace Patch {

std::string AssetBundlePathResolver::GetBundleSourceFile(const std::string& path, bool forWWW) {
    return forWWW ? GetBundleSourceFileByWWW(path) : GetBundleSourceFileByDirect(path);
}

std::string AssetBundlePathResolver::GetBundleSourceFileByWWW(const std::string& path) {
    return fmt::format("jar:file://{}!/assets/{}/{}", GetApplication().dataPath.string(), BundleSaveDirName,
                       path);
}

std::string AssetBundlePathResolver::GetBundleSourceFileByDirect(const std::string& path) {
    // A data path of /app/base.apk and a path of ui/a give /app/base.apk!assets/AssetBundles/ui/a.
    // Unlike the WWW form, this has no scheme and no slash after the "!".
    return fmt::format("{}!assets/{}/{}", GetApplication().dataPath.string(), BundleSaveDirName, path);
}

std::string AssetBundlePathResolver::GetCacheDepPath() {
    return fmt::format("{}/{}", BundleCacheDir(), DependFileName());
}

std::string AssetBundlePathResolver::BundleCacheDir() {
    // Empty means not made yet. The field is set only after the folder exists, so a failed
    // creation is tried again at the next call, while a folder deleted later in the run is not
    // made again.
    if (cacheDir.empty()) {
        const auto folder = std::filesystem::path(BundleCacheParentDir()) / BundleSaveDirName;
        std::filesystem::create_directories(folder);
        cacheDir = folder;
    }
    return cacheDir;
}

std::string AssetBundlePathResolver::BundleCacheParentDir() {
    return GetApplication().persistentDataPath / "Android";
}

}  // namespace Patch
