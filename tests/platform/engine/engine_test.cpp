/*
 * Covers what the engine does around a game: storing preferences, guarding its data folder,
 * quitting, reading settings and opening web addresses. Restart replaces the engine but keeps the
 * data folder, so values read after it come from the file and not from memory.
 */
#include "platform/engine/engine.h"

#include <csignal>
#include <cstdlib>

#include "support/test_engine.h"

using namespace Platform;
using testing::HasSubstr;
using testing::ThrowsMessage;
namespace fs = std::filesystem;

namespace {

struct EngineTest : testing::Test, Testing::TestEngine {
    const fs::path preferencesFile = dataFolder / "preferences.json";
};

TEST_F(EngineTest, PreferencesKeepTheirTypesAcrossRuns) {
    GetPreferences().SetString("text", "你好");
    GetPreferences().SetInt("int", -3);
    GetPreferences().SetFloat("float", 2.0F);
    // JSON has no number for infinity, so this value must not make the file unreadable for the
    // other keys.
    GetPreferences().SetFloat("infinite", std::numeric_limits<float>::infinity());
    Restart();
    EXPECT_EQ(GetPreferences().GetString("text"), "你好");
    EXPECT_EQ(GetPreferences().GetInt("int"), -3);
    EXPECT_EQ(GetPreferences().GetFloat("float"), 2.0F);
    // The whole number 2.0 stays a float in the file, so asking for it as an int gives the
    // default.
    EXPECT_EQ(GetPreferences().GetInt("float", 9), 9);
    EXPECT_EQ(fs::status(preferencesFile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(EngineTest, LosingFocusSavesThePreferencesAndAFailedSaveIsTriedAgain) {
    GetPreferences().SetInt("level", 4);
    // A folder that is not empty cannot be replaced by a file, so the save fails. The change must
    // then still count as unsaved, or losing focus would have nothing to write.
    fs::create_directories(preferencesFile / "in the way");
    GetPreferences().Save();
    EXPECT_TRUE(log.Contains("could not be saved"));
    fs::remove_all(preferencesFile);

    GetEngine().SetFocus(false);
    // A second object reads the file itself, since the engine's own would answer from memory.
    EXPECT_EQ(Preferences(preferencesFile).GetInt("level"), 4);
}

TEST_F(EngineTest, DamagedPreferencesAreSetAside) {
    // An empty file, one cut short, an array instead of an object, and a value of an unsupported
    // type. In the last one "a" is readable, but a damaged file is set aside as a whole.
    for (const std::string damage : {"", R"({"a": 1, "b")", "[1]", R"({"a": 1, "b": {}})"}) {
        Testing::WriteFile(preferencesFile, damage);
        Restart();
        EXPECT_FALSE(GetPreferences().HasKey("a"));
        EXPECT_EQ(ReadFileText(dataFolder / "preferences.json.damaged"), damage);
    }
    EXPECT_EQ(log.Lines(Log::Level::Warning).size(), 4);
}

TEST_F(EngineTest, ASecondEngineOnTheSameDataFolderIsRefused) {
    EXPECT_THAT([&] { Engine second({.dataFolder = dataFolder.Path()}); },
                ThrowsMessage<std::runtime_error>(HasSubstr("another launcher is using the data folder")));
}

TEST_F(EngineTest, ATerminationSignalQuitsCleanly) {
    bool toldToQuit = false;
    GetApplication().quitting.Add([&] { toldToQuit = true; });
    // Posted so that the signal arrives while Run is going, not before it.
    GetMainThread()->Post([] { std::raise(SIGTERM); });
    EXPECT_EQ(GetEngine().Run(), 0);
    // The flag is checked only after the engine has been taken down, so the listener may be called
    // as late as that.
    Restart();
    EXPECT_TRUE(toldToQuit);
}

TEST(SettingsTest, ReadsTheServersAndNamesAWrongField) {
    EXPECT_EQ(Settings::Parse("{}").timeServers.size(), 15);
    EXPECT_FALSE(Settings::Parse("{}").nameServer);
    const auto servers = Settings::Parse(R"({"timeServers": ["a", "b:1234"]})").timeServers;
    EXPECT_EQ(fmt::format("{}:{} {}:{}", servers[0].host, servers[0].port, servers[1].host, servers[1].port),
              "a:123 b:1234");
    // Without a port a name server gets 53, while the time servers above get 123.
    for (const auto& [text, port] : {std::pair{"127.0.0.2", 53}, {"127.0.0.2:5353", 5353}}) {
        const auto nameServer = Settings::Parse(fmt::format(R"({{"nameServer": "{}"}})", text)).nameServer;
        ASSERT_TRUE(nameServer);
        EXPECT_EQ(fmt::format("{}:{}", nameServer->host, nameServer->port),
                  fmt::format("127.0.0.2:{}", port));
    }
    EXPECT_THAT([] { Settings::Parse(R"({"timeServers": ["a:99999"]})"); },
                ThrowsMessage<std::runtime_error>(HasSubstr("timeServers")));
    // A name server has to be given as a numeric address, because looking up its name would itself
    // need a name server.
    EXPECT_THAT([] { Settings::Parse(R"({"nameServer": "ns.example"})"); },
                ThrowsMessage<std::runtime_error>(HasSubstr("nameServer")));
    EXPECT_THAT([] { Settings::Parse(R"({"platform": "toaster"})"); },
                ThrowsMessage<std::runtime_error>(HasSubstr("platform")));
}

TEST(EngineFoldersTest, AFinalSlashIsDropped) {
    const Testing::TempDir folder;
    const Engine engine({.appFolder = folder / "app/", .dataFolder = folder / "data//"});
    EXPECT_EQ(GetApplication().dataPath.string(), (folder / "app").string());
    EXPECT_EQ(GetApplication().persistentDataPath.string(), (folder / "data").string());
}

TEST(UrlOpenerTest, TheAddressReachesTheOpenerAsOneArgumentThroughNoShell) {
    const Testing::TempDir folder;
    // The fake opener adds the number of its arguments and the first of them to a file beside
    // itself.
    const auto opener =
        Testing::WriteFile(folder / "xdg-open", "#!/bin/sh\necho \"$#:$1\" >> \"$0.calls\"\n");
    const auto calls = Testing::WriteFile(folder / "xdg-open.calls", "");
    fs::permissions(opener, fs::perms::owner_all);
    // Only the fake can be found now. Its script still runs because /bin/sh is an absolute path
    // and echo is built into the shell.
    setenv("PATH", folder.Path().c_str(), 1);

    // This would reach the opener as an option, so it must be refused and leave no line in the
    // file.
    OpenUrlOnDesktop("--help");
    OpenUrlOnDesktop("http://127.0.0.1/a b;$(exit)");
    ASSERT_TRUE(Testing::Eventually([&] { return ReadFileText(calls).ends_with('\n'); }));
    // The leading 1 shows that the space did not split the address, and the unchanged $(exit) that
    // no shell expanded it.
    EXPECT_EQ(ReadFileText(calls), "1:http://127.0.0.1/a b;$(exit)\n");
}

}  // namespace
