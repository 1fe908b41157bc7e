/*
 * Pins down how versions are packed into one number, how loosely a version code reads text, what
 * the runtime version file yields when missing or damaged, and when the reduced resource address
 * replaces the full one.
 */
#include "launch/update/versions.h"

#include "launch/base/version_code.h"
#include "launch/update/patch_update_mgr.h"
#include "platform/core/json.h"
#include "support/test_engine.h"

using namespace Patch;
using namespace Platform;

namespace {

TEST(VersionsTest, PackingAcceptsThreeNumbersThatFit) {
    // 2 * 10,000,000 + 3 * 100,000 + 45; a fourth part is ignored.
    EXPECT_EQ(PackVersion("2.3.45"), 20'300'045);
    EXPECT_EQ(PackVersion("2.3.45.beta"), 20'300'045);
    // 2,140,000,000 + 7,400,000 + 83,647 is the largest signed 32-bit number, so one more in the
    // last part is refused below.
    EXPECT_EQ(PackVersion("214.74.83647"), 2'147'483'647);
    EXPECT_EQ(UnpackVersion(20'300'045), "2.3.45");
    for (const char* bad : {"", "1.2", "1.x.3", "1.-2.3", "214.74.83648", "1.2.99999999999"}) {
        EXPECT_THROW(PackVersion(bad), std::invalid_argument) << bad;
    }
}

TEST(VersionsTest, AVersionCodeTakesWhatItCanRead) {
    // Unlike packing, this never refuses these texts: an unreadable part counts as 0 and a fifth
    // part is dropped.
    EXPECT_EQ(VersionCode::GetVersionFromText("3.x.7").ToString(), "3.0.7.0");
    EXPECT_EQ(VersionCode::GetVersionFromText("1.2.3.4.5").ToString(), "1.2.3.4");
    EXPECT_TRUE(VersionCode::GetVersionFromText("").IsZero());
}

TEST(VersionsTest, TheRuntimeVersionFileHasDefaultsAndFailsWhenDamaged) {
    Testing::TestEngine engine;
    const auto file = engine.dataFolder / "Android/RuntimeOrviVersion.txt";
    EXPECT_EQ(PatchUtil::GetVersion(), "0");
    Testing::WriteFile(file, R"({"version": "17", "luaZipMd5": "abcdef"})");
    EXPECT_EQ(PatchUtil::GetVersion(), "17");
    // Six characters are too few and give the default; with seven, the seventh is returned.
    EXPECT_EQ(PatchUtil::GetLuaMd5Short(), "0");
    Testing::WriteFile(file, R"({"luaZipMd5": "abcdefg"})");
    EXPECT_EQ(PatchUtil::GetLuaMd5Short(), "g");
    Testing::WriteFile(file, "{");
    EXPECT_THROW(PatchUtil::GetVersion(), JsonError);
}

TEST(VersionsTest, OnlyASmallIPhoneGetsTheReducedResourcesAndOnlyIfThereAreAny) {
    const std::tuple<RuntimePlatform, int, const char*, const char*> cases[] = {
        {RuntimePlatform::IPhone, 3583, "mini", "mini/"},
        {RuntimePlatform::IPhone, 3583, "", "full/"},
        {RuntimePlatform::IPhone, 3584, "mini", "full/"},
        {RuntimePlatform::Android, 3000, "mini", "full/"},
    };
    for (const auto& testCase : cases) {
        // The engine is not used by name but has to live through the row, as it supplies the
        // platform and memory that AmendUrl decides by.
        const Testing::TestEngine engine([&](EngineOptions& options) {
            options.settings.platform = std::get<0>(testCase);
            options.device.systemMemoryMb = std::get<1>(testCase);
        });
        OnlineBigVersion version{.resources_file_url = "full/",
                                 .resources_file_url_mini = std::get<2>(testCase)};
        version.AmendUrl();
        EXPECT_EQ(version.GetResourcesFileUrl(), std::get<3>(testCase));
    }
}

}  // namespace
