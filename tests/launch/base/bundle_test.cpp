/*
 * Tests where asset bundles are found and cached, how their scrambled files are read, and how
 * values are taken from the platform information.
 */
#include "launch/base/asset_bundle_path_resolver.h"
#include "launch/base/bundle_stream.h"
#include "launch/base/platform_info_utils.h"
#include "platform/core/json.h"
#include "support/test_engine.h"

using namespace Patch;
using namespace Platform;

namespace {

TEST(AssetBundlePathResolverTest, GivesThePathsAndMakesTheCacheFolderOnFirstUseOnly) {
    using Paths = AssetBundlePathResolver;
    const Testing::TestEngine engine;
    const std::string app = engine.appFolder.Path();
    EXPECT_EQ(Paths::GetBundleSourceFile("ui/a", true), "jar:file://" + app + "!/assets/AssetBundles/ui/a");
    EXPECT_EQ(Paths::GetBundleSourceFile("ui/a", false), app + "!assets/AssetBundles/ui/a");

    const auto parent = engine.dataFolder / "Android";
    EXPECT_EQ(Paths::BundleCacheParentDir(), parent);
    EXPECT_FALSE(exists(parent));
    // A file where the folder should go makes creation fail. The failure is not remembered: once
    // the file is gone, the next call makes the folder.
    Testing::WriteFile(parent, "in the way");
    EXPECT_THROW(Paths::BundleCacheDir(), std::system_error);
    remove(parent);
    EXPECT_EQ(Paths::GetCacheDepPath(), parent / "AssetBundles/dep.txt");
    EXPECT_TRUE(remove(parent / "AssetBundles"));
    // The folder was removed just above and is not made a second time.
    EXPECT_FALSE(std::filesystem::exists(Paths::BundleCacheDir()));
}

TEST(BundleStreamTest, UnscramblesOnlyWhatItHasJustRead) {
    const Testing::TempDir folder;
    std::string scrambled = "0123456789";
    // XOR with the same key undoes itself, so reading restores the digits.
    for (char& byte : scrambled) byte = static_cast<char>(byte ^ BundleStream::KEY);
    BundleStream(folder / "bundle", File::Mode::Replace).Write(AsBytes(scrambled));

    BundleStream stream(folder / "bundle", File::Mode::Read);
    Bytes buffer(14, '.');
    EXPECT_EQ(stream.Read(buffer, 1, 4), 4U);
    stream.Seek(stream.Position() + 1);
    // Eight bytes are asked for but five are left. The digit 4 was skipped by the seek, and the
    // dots show the bytes of the buffer that no read touched.
    EXPECT_EQ(stream.Read(buffer, 6, 8), 5U);
    EXPECT_EQ(AsText(buffer), ".0123.56789...");
    // 10 + 5 goes past the 14 bytes of the buffer.
    EXPECT_THROW(stream.Read(buffer, 10, 5), std::out_of_range);
}

TEST(PlatformInfoUtilsTest, AnAbsentValueGivesNothingAndAWrongTypeThrows) {
    using namespace PlatformInfoUtils;
    const Json good = ParseJson(R"({"version": "1.2", "resources_url": ["a", "b"]})");
    const Json bad = ParseJson(R"({"version": 12, "resources_url": "a"})");
    const Json empty = Json::object();
    EXPECT_EQ(GetVersion(&good), "1.2");
    // The result points into the given JSON, so it must not outlive it.
    EXPECT_EQ(GetResUrlList(&good), &good["resources_url"]);
    EXPECT_FALSE(GetVersion(&empty) || GetVersion(nullptr) || GetResUrlList(&empty) ||
                 GetResUrlList(nullptr));
    EXPECT_THROW(GetVersion(&bad), JsonError);
    EXPECT_THROW(GetResUrlList(&bad), JsonError);
}

}  // namespace
