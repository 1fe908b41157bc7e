/*
 * Runs the orvi-pack program as a child process and judges it by its exit code, its standard error
 * and the files it leaves in a temporary folder. The fixture makes a key pair under keys before a
 * test starts; a test then writes its sources under src and builds them into out. Success is the
 * empty string, so a test compares with "" where a build must work and looks for part of the
 * message where it must fail. Tests share no files, since GoogleTest makes a new fixture, and with
 * it a new folder, for each.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "platform/core/digest.h"
#include "platform/core/file.h"
#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/packages/manifest.h"
#include "support/process.h"

using namespace Platform;
using namespace Testing;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
namespace fs = std::filesystem;

namespace {

class PackTest : public testing::Test {
protected:
    // If this assertion fails, GoogleTest skips the test's body, so no test goes on without keys.
    void SetUp() override { ASSERT_EQ(Pack({"keygen", "--out", folder / "keys"}), ""); }

    /// What it wrote to standard error, if it failed.
    static std::string Pack(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), ProgramPath("orvi-pack"));
        Process process(arguments);
        // The prefix tells a failure that printed nothing from a success.
        return process.Wait() == 0 ? "" : "failed: " + process.Errors();
    }

    // Does not create src: a test writes a source file first, or the build fails for want of the
    // folder. `key` is relative to the temporary folder.
    std::string Build(const std::string& version, const char* key = "keys/private.pem",
                      const char* package = "RawPackage") const {
        return Pack({"build", "--key", folder / key, "--package", package, "--version", version, "--src",
                     folder / "src/", "--out", folder / "out"});
    }

    TempDir folder;
};

TEST_F(PackTest, ThePrivateKeyIsTheOwnersAloneAndIsNeverReplaced) {
    const std::string key = ReadFileText(folder / "keys/private.pem");
    EXPECT_EQ(fs::status(folder / "keys/private.pem").permissions(), fs::perms(0600));
    EXPECT_THAT(Pack({"keygen", "--out", folder / "keys"}), HasSubstr("exists"));
    EXPECT_EQ(ReadFileText(folder / "keys/private.pem"), key);
}

TEST_F(PackTest, KeygenPrintsTheSettingsLineThatHoldsThePublicKey) {
    Process keygen({ProgramPath("orvi-pack"), "keygen", "--out", folder / "other"});
    ASSERT_EQ(keygen.Wait(), 0);
    const std::string output = keygen.Output();
    std::string pasted;
    for (const std::string_view line : Split(output, '\n')) {
        if (Trim(line).starts_with(R"("packageKey":)")) pasted = Trim(line);
    }
    ASSERT_THAT(pasted, StartsWith(R"("packageKey": "-----BEGIN PUBLIC KEY-----\n)"));

    // In place of the line in the application's settings, which other members follow.
    const std::string original = ReadFileText(ORVI_SOURCE_DIR "/sample/app/settings.json");
    std::string settings;
    for (const std::string_view line : Split(original, '\n')) {
        // The pasted line has to bring its own comma, since members follow it; without one the
        // settings would not parse.
        settings += Trim(line).starts_with(R"("packageKey":)") ? pasted : std::string(line);
        settings += '\n';
    }
    // Parsing turns the \n escapes back into line breaks, so the value must equal the key file
    // exactly.
    EXPECT_EQ(ParseJson(settings).at("packageKey"), ReadFileText(folder / "other/public.pem"));
}

TEST_F(PackTest, BuildsAPackageWhoseSignatureAnotherToolAccepts) {
    WriteFile(folder / "src/UI/Shop.json", "{}");
    WriteFile(folder / "src/Code/deep/a.so", "abc");
    WriteFile(folder / "src/.git/config", "hidden");
    // Both patterns of "dll" match Code/deep/a.so, the first because its * also crosses a slash,
    // yet the tag is expected once. Neither this file nor .git/config may appear among the assets.
    WriteFile(folder / "src/tags.json", R"({"dll": ["Code/*", "*.so"], "Inner": ["*.so"]})");
    ASSERT_EQ(Build("1.2"), "");

    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_THAT(Manifest::Parse(ReadFileBytes(folder / "out/RawPackage-1.2.manifest")).Assets(),
                ElementsAre(FieldsAre("Code/deep/a.so", AssetType::Text, ElementsAre("dll", "Inner"), 3, abc),
                            FieldsAre("UI/Shop.json", AssetType::Template, IsEmpty(), 2, testing::_)));
    EXPECT_EQ(ReadFileText(folder / "out" / abc), "abc");
    EXPECT_THAT(ReadFileText(folder / "out/RawPackage-1.2.manifest"),
                AllOf(HasSubstr(R"({"path":"Code/deep/a.so","type":"bytes",)"),
                      HasSubstr(R"({"path":"UI/Shop.json","type":"template",)")));
    EXPECT_EQ(ReadFileText(folder / "out/RawPackage.version"), "1.2");
    // Ed25519 signs the message itself and not a digest made beforehand, hence -rawin. The test
    // needs an openssl program on the machine.
    Process openssl({"openssl", "pkeyutl", "-verify", "-pubin", "-inkey", folder / "keys/public.pem",
                     "-rawin", "-in", folder / "out/RawPackage-1.2.manifest", "-sigfile",
                     folder / "out/RawPackage-1.2.manifest.sig"});
    EXPECT_EQ(openssl.Wait(), 0);
}

TEST_F(PackTest, AFailedBuildLeavesTheCurrentVersionCurrent) {
    EXPECT_THAT(Build("1"), HasSubstr("No such file"));
    WriteFile(folder / "src/a", "a");
    ASSERT_EQ(Build("1"), "");

    EXPECT_THAT(Build("../2"), HasSubstr("a version must be"));
    EXPECT_THAT(Build("2", "keys/public.pem"), HasSubstr("public.pem: not an Ed25519 private key"));
    // A directory where the signature of version 2 has to go makes the build fail on writing its
    // output, not on checking its input.
    fs::create_directory(folder / "out/RawPackage-2.manifest.sig");
    EXPECT_THAT(Build("2"), HasSubstr("Is a directory"));
    WriteFile(folder / "src/\xff", "b");
    EXPECT_THAT(Build("3"), HasSubstr("not UTF-8"));
    // The file with the bad name is still there, so this also expects tags.json to be reported
    // ahead of it.
    WriteFile(folder / "src/tags.json", R"({"dll": "a"})");
    EXPECT_THAT(Build("3"), HasSubstr("tags.json: \"dll\": expected a list"));
    EXPECT_EQ(ReadFileText(folder / "out/RawPackage.version"), "1");
}

TEST_F(PackTest, APackageThatNoLauncherAsksForIsRefusedInALineThatNamesThoseItDoes) {
    WriteFile(folder / "src/a", "a");
    // A misspelling, a wrong case and a mere part of a name.
    for (const char* package : {"DefaultPackge", "defaultpackage", "Pack"}) {
        EXPECT_EQ(Build("1", "keys/private.pem", package),
                  fmt::format("failed: orvi-pack: no launcher asks for a package {}: the packages are "
                              "DefaultPackage, ScriptsPackage, RawPackage\n",
                              package));
    }
    // The refusal has to come before the output folder is made.
    EXPECT_FALSE(fs::exists(folder / "out"));
    for (const char* package : {"DefaultPackage", "ScriptsPackage", "RawPackage"}) {
        EXPECT_EQ(Build("1", "keys/private.pem", package), "") << package;
    }
}

TEST_F(PackTest, AVersionIsNeverRewrittenWithOtherContent) {
    WriteFile(folder / "src/a", "a");
    ASSERT_EQ(Build("1"), "");
    const std::string manifest = ReadFileText(folder / "out/RawPackage-1.manifest");
    EXPECT_EQ(Build("1"), "");

    WriteFile(folder / "src/a", "changed");
    EXPECT_THAT(Build("1"), AllOf(HasSubstr("RawPackage-1.manifest"), HasSubstr("choose a new version")));
    EXPECT_EQ(ReadFileText(folder / "out/RawPackage-1.manifest"), manifest);
    // Content files are named by the SHA-256 of what they hold, so this shows that the refused
    // build left none of the new content behind.
    EXPECT_FALSE(fs::exists(folder / "out" / Sha256Hex(AsBytes("changed"))));
    ASSERT_EQ(Build("2"), "");
    EXPECT_EQ(ReadFileText(folder / "out/RawPackage.version"), "2");
}

}  // namespace
