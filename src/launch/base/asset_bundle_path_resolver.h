// Where bundles lie inside the application's package and in the data folder. Main thread only.
#pragma once

#include <filesystem>
#include <string>

namespace Patch {

class AssetBundlePathResolver {
public:
    static constexpr const char* BundleSaveDirName = "AssetBundles";
    static constexpr const char* BundleSaveRootDir = "../../AndroidResource/";

    AssetBundlePathResolver() = delete;

    static std::string GetBundleSourceFile(const std::string& path, bool forWWW);
    static std::string GetBundleSourceFileByWWW(const std::string& path);
    static std::string GetBundleSourceFileByDirect(const std::string& path);

    static std::string DependFileName() { return "dep.txt"; }
    static std::string GetCacheDepPath();
    /// The first use in a run makes the folder, and throws if it cannot.
    static std::string BundleCacheDir();
    /// Makes nothing.
    static std::string BundleCacheParentDir();

private:
    static inline std::filesystem::path cacheDir;
};

}  // namespace Patch
