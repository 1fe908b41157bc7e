/*
 * Checks what a package manifest refuses when it is parsed and how it finds an asset from a loose
 * location. The first test spoils a valid serialised manifest in one respect at a time and expects
 * an error that names the problem. The second looks assets up by path and by bare name, where
 * case, type and extension decide between candidates.
 */
#include "platform/packages/manifest.h"

#include <gmock/gmock.h>

#include "platform/core/text.h"

using namespace Platform;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

TEST(ManifestTest, RefusesWhatCouldSteerAPathOrContradictsItself) {
    const std::string a(64, 'a');
    const std::string b(64, 'b');
    const Manifest original(
        "Pack", "1.0",
        {{"dir/one", AssetType::Template, {"tag"}, 11, a}, {"two", AssetType::Text, {}, 22, b}});
    const std::string good = original.Serialize();
    ASSERT_EQ(Manifest::Parse(AsBytes(good)).Assets(), original.Assets());
    // What older builds wrote for plain bytes, as cached manifests still hold it.
    ASSERT_EQ(Manifest::Parse(AsBytes(ReplaceAll(good, R"("bytes")", R"("text")"))).Assets(),
              original.Assets());

    // Each case replaces "from" by "to" throughout the valid text. Several keep all else
    // plausible: "../" plus 61 characters is still 64 long, and replacing digest a by b leaves one
    // content with two sizes, 11 and 22. The largest 64-bit size would overflow as soon as the
    // other file's 22 were added.
    const struct {
        std::string from, to, error;
    } cases[] = {
        {"dir/one", "../one", "plain relative path"},
        {"dir/one", "/etc/one", "plain relative path"},
        {"dir/one", "dir\\\\one", "plain relative path"},
        {"dir/one", "one\\u0000", "plain relative path"},
        {"dir/one", "", "plain relative path"},
        {"dir/one", "two", "listed twice"},
        {a, "../" + a.substr(3), "no SHA-256"},
        {a, ToUpper(a), "no SHA-256"},
        {a, "aa", "no SHA-256"},
        {a, b, "another size"},
        {":11", ":-1", "impossible size"},
        {":11", ":9223372036854775807", "impossible size"},
        {":11", ":1.5", "expected an integer"},
        {"\"size\"", "\"length\"", "\"size\" is missing"},
        {"template", "script", "\"type\""},
        {"1.0", "1/../2", "a version must be"},
        {"Pack", ".Pack", "a package name must be"},
        {"\"format\":1", "\"format\":2", "format"},
        {"\"assets\":[", "\"assets\":[7,", "expected an object"},
        {"\n]}", "", "malformed"},
    };
    // A replacement that finds nothing leaves the manifest valid, so nothing is thrown and the
    // case fails instead of passing unnoticed.
    for (const auto& [from, to, error] : cases) {
        const std::string bad = ReplaceAll(good, from, to);
        EXPECT_THAT([&] { Manifest::Parse(AsBytes(bad)); }, ThrowsMessage<PackageError>(HasSubstr(error)))
            << to;
    }
}

TEST(ManifestTest, LocatesByPathOrNameAndNeverGuesses) {
    std::vector<AssetInfo> assets;
    for (const std::string path : {"UI/Layout_Hotfix.json", "Art/layout_hotfix.png", "Code/dll_Game.v2.so",
                                   "a/twin.txt", "b/twin.txt", "c/Case.txt", "c/case.txt", "v1.0/README"}) {
        const auto type = path.ends_with(".json") ? AssetType::Template : AssetType::Text;
        // The digest and the default size are the same for all, so only path and type can tell the
        // assets apart.
        assets.push_back({.path = path, .type = type, .sha256 = std::string(64, '0')});
    }
    const Manifest manifest("Pack", "1", assets);
    const auto locate = [&](const char* location, AssetType type = AssetType::Text) {
        return manifest.Locate(location, type).path;
    };

    // Two assets have this name when case is ignored, and the type asked for decides between them.
    EXPECT_EQ(locate("layout_hotfix", AssetType::Template), "UI/Layout_Hotfix.json");
    EXPECT_EQ(locate("layout_hotfix"), "Art/layout_hotfix.png");
    // A path without its extension is enough, and it wins over the type: Text is asked for and the
    // template is found.
    EXPECT_EQ(locate("UI/Layout_Hotfix"), "UI/Layout_Hotfix.json");
    // Only the last extension may be left out, which is why "dll_Game" is unknown below.
    EXPECT_EQ(locate("dll_Game.v2"), "Code/dll_Game.v2.so");
    EXPECT_EQ(locate("Code/dll_Game.v2"), "Code/dll_Game.v2.so");
    EXPECT_EQ(locate("b/twin.txt"), "b/twin.txt");
    // The exact spelling wins over "c/case.txt", which differs only in case.
    EXPECT_EQ(locate("Case"), "c/Case.txt");
    // The dot belongs to the folder and starts no extension, so "v1" must not find this file.
    EXPECT_EQ(locate("v1.0/README"), "v1.0/README");
    EXPECT_THAT([&] { locate("twin"); }, ThrowsMessage<PackageError>(HasSubstr("a/twin.txt or b/twin.txt")));
    // "c/twin" names a folder without such a file. It must not fall back to the bare name and find
    // a twin elsewhere.
    for (const char* unknown : {"", "dll_Game", "c/twin", "v1"}) {
        EXPECT_THAT([&] { locate(unknown); }, ThrowsMessage<PackageError>(HasSubstr("has no asset")))
            << unknown;
    }
}

}  // namespace
