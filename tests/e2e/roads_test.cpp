// Each road of a launch, as a player meets it.

#include <atomic>
#include <csignal>

#include "devserver/udp_responder.h"
#include "e2e/launcher_fixture.h"
#include "platform/core/json.h"
#include "platform/core/text.h"

using namespace Platform;
using namespace testing;

namespace {

struct RoadsTest : Testing::LauncherFixture {};

// Turning the player away counts as a normal end: the exit status is 0, the click on QUIT is in
// the log, and GameClient must not appear there, so no game was started first.
TEST_F(RoadsTest, LowMemoryOffersOnlyToQuit) {
    StartServer();
    StartLauncher({"--memory-mb", "2559"});
    ASSERT_TRUE(Shows("not have enough memory"));
    Click("QUIT");
    EXPECT_EQ(launcher->Wait(), 0);
    EXPECT_THAT(launcher->Errors(), AllOf(HasSubstr("OnClickRestartApp"), Not(HasSubstr("GameClient"))));
}

TEST_F(RoadsTest, WithoutAnUpdateTheBuiltInGameRuns) {
    StartServer({"--road", "none"});
    StartLauncher();
    // With its input closed the launcher can wait for nothing from the player, so build 1 has to
    // be reached unaided.
    launcher->CloseInput();
    EXPECT_TRUE(ReachesBuild(1));
    // The server's output serves as its request log: without /cdn/ in it, no content was fetched.
    EXPECT_THAT(server->Output(), Not(HasSubstr("/cdn/")));
}

TEST_F(RoadsTest, AHotUpdateShowsItsProgressLogsNoSecretAndIsFetchedOnlyOnce) {
    StartServer({"--bandwidth", "4000"});
    StartLauncher();
    ASSERT_TRUE(ReachesBuild(2));
    // A line such as "Download Resources[1.5MB/6MB] | Speed:0.4MB/s" would match; the figures
    // themselves are left open because they depend on timing.
    EXPECT_THAT(launcher->Output(),
                ContainsRegex(R"(Download Resources\[[0-9.]+MB/[0-9.]+MB\] \| Speed:[0-9.]+MB/s)"));
    EXPECT_THAT(Screen(), HasSubstr("Sample game, build 2"));
    // Taken before the second StartLauncher, since from then on launcher stands for the new run
    // and the first run's output can't be read through it.
    std::string everythingLogged = launcher->Errors() + launcher->Output() + server->Output();

    const int fetched = ContentRequests();
    // Without this check the comparison after the second start could pass as 0 == 0, with nothing
    // fetched by either run.
    EXPECT_GT(fetched, 0);
    StartLauncher();
    EXPECT_TRUE(ReachesBuild(2));
    EXPECT_EQ(ContentRequests(), fetched);
    EXPECT_THAT(launcher->Errors(),
                AllOf(HasSubstr("Not found any download files !"), Not(HasSubstr("###GetCuid"))));

    everythingLogged += launcher->Errors();
    // The id is read from the file the launcher keeps. Its prefix is asserted first because an
    // empty id would be found in any text and make the next check fail for a misleading reason.
    const std::string userId = Preferences(data / "preferences.json").GetString("ORVI_USER_CUID");
    ASSERT_THAT(userId, StartsWith("player-"));
    EXPECT_THAT(everythingLogged, Not(HasSubstr(userId)));
    EXPECT_THAT(everythingLogged, Not(HasSubstr(ReadFileText(demo.folder / "keys/signing-secret"))));
    // A line known to be logged must be there, so the two checks above can't pass merely because
    // no log was collected.
    EXPECT_THAT(everythingLogged, HasSubstr("GetNetworkTimePool获取网络时间："));
}

TEST_F(RoadsTest, DecliningAnOfferedUpdateGoesOnWithTheHotUpdate) {
    StartServer({"--road", "offered"});
    StartLauncher();
    ASSERT_TRUE(Shows("Party rooms"));
    // Here startBtn is the way to decline: the launch goes on and still fetches build 2.
    Click("startBtn");
    EXPECT_TRUE(ReachesBuild(2));
}

TEST_F(RoadsTest, AForcedUpdateCannotBeGotPast) {
    StartServer({"--road", "forced"});
    StartLauncher();
    ASSERT_TRUE(Shows("[UPDATE]"));
    // The clicks include startBtn, which gets past an offered update. Here none may lead to the
    // game or to a download; the launcher ends with status 0 and logs OnClickSignOut.
    for (const char* button : {"startBtn", "LATER", "retryBtn", "confirmBtn", "closeBtn"}) Click(button);
    EXPECT_EQ(launcher->Wait(), 0);
    EXPECT_THAT(launcher->Errors(), AllOf(HasSubstr("OnClickSignOut"), Not(HasSubstr("GameClient"))));
    EXPECT_THAT(server->Output(), Not(HasSubstr("/cdn/")));
}

// The parameter names the one request that is broken; the rest of the launch is the same for each
// kind.
struct FailingRequestTest : Testing::LauncherFixture, WithParamInterface<std::string> {};

TEST_P(FailingRequestTest, ShowsTheErrorPanelAndRecovers) {
    // Broken before the server starts, so the very first request of this kind already fails. Mend
    // comes while both programs run, so the launcher must recover without a restart.
    Break(GetParam());
    StartServer();
    StartLauncher();
    ASSERT_TRUE(Shows("The internet has disconnected, please retry. | [RETRY] | [NO]"));
    Mend(GetParam());
    if (GetParam() != "domain") Click("RETRY");  // the domain step asks again by itself
    EXPECT_TRUE(ReachesBuild(2));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailingRequestTest,
                         Values("domain", "version", "package-version", "manifest", "content"));

TEST_F(RoadsTest, AWrongSecretIsTurnedAwayAndTheLauncherQuitsCleanlyOnASignal) {
    StartServer();
    const auto file = demo.app / "resources/ClientConfig.json";
    // Only the launcher's configuration is changed. The server's secret in keys/ stays as it was,
    // so the two no longer agree and the launcher is answered with 401.
    Testing::WriteFile(
        file, ReplaceAll(ReadFileText(file), ReadFileText(demo.folder / "keys/signing-secret"), "wrong"));
    StartLauncher();
    ASSERT_TRUE(Shows("[RETRY]"));

    // The first launcher is still waiting at its error panel and holds the data folder, so a
    // second one on the same folder must give up. If Wait gives no status, value_or(0) turns that
    // into a failed check too.
    Testing::Process second(
        {Testing::ProgramPath("orvi-launcher"), "--app", demo.app, "--data", data, "--headless"});
    EXPECT_NE(second.Wait().value_or(0), 0);
    EXPECT_THAT(second.Errors(), HasSubstr("another launcher is using the data folder"));

    launcher->Signal(SIGINT);
    EXPECT_EQ(launcher->Wait(), 0);
    EXPECT_THAT(launcher->Errors(), HasSubstr("LoadDomainInfo temp.code == 401"));
    // Read after the exit: quitting on a signal must still leave the preferences on disk.
    EXPECT_EQ(Preferences(data / "preferences.json").GetString("LANGUAGE_TYPE"), "EN");
}

TEST_F(RoadsTest, ASignalWhileSilentTimeServersAreAskedQuitsCleanly) {
    // Atomic because the responder can count a request while this test polls the number.
    std::atomic<int> asked = 0;
    const UdpResponder silent(0, [&](ByteView) {
        ++asked;
        return Bytes();
    });
    StartServer();
    Json settings = ParseJson(ReadFileText(demo.app / "settings.json"));
    // Fifteen entries with one address, so a single responder sees each request. Port 0 lets the
    // system pick a free port, which Port() then reports; the settings must be written before the
    // launcher starts and reads them.
    settings["timeServers"] = Words(15, fmt::format("127.0.0.1:{}", silent.Port()));
    Testing::WriteFile(demo.app / "settings.json", DumpJson(settings));
    StartLauncher();
    ASSERT_TRUE(Testing::Eventually([&] { return asked == 15; }));  // all at once
    launcher->Signal(SIGTERM);
    EXPECT_EQ(launcher->Wait(), 0);
}

TEST_F(RoadsTest, AFirstSceneThatLacksAComponentIsRefused) {
    StartServer();
    const auto file = demo.app / "resources/LaunchScene.json";
    // The comma goes with the component, so the file stays valid JSON and the refusal is about the
    // missing component, not about parsing.
    Testing::WriteFile(file, ReplaceAll(ReadFileText(file), R"({ "type": "PatchHttpMgr" },)", ""));
    StartLauncher();
    EXPECT_EQ(launcher->Wait(), 2);
    EXPECT_THAT(launcher->Errors(), HasSubstr("LaunchScene.json needs exactly one Patch::PatchHttpMgr"));
}

TEST_F(RoadsTest, AStartThatCannotWorkPrintsOneLineThatSaysWhatToMend) {
    // One bad start: either flags are wrong, or file, relative to the app folder, has from
    // replaced by to. The error must contain hint.
    struct Case {
        Words flags;
        const char* file;
        const char* from;
        const char* to;
        const char* hint;
    };
    const Case cases[] = {
        {{"--colour"}, nullptr, "", "", "--colour"},
        {{"--screen", "1920x"}, nullptr, "", "", "--screen"},
        {{"--app-version", "1.2"}, nullptr, "", "", "--app-version"},
        {{"--app", "/nowhere"}, nullptr, "", "", "/nowhere/settings.json"},
        {{"--data", "/dev/null/data"}, nullptr, "", "", "/dev/null/data"},
        {{}, "settings.json", "1.0.0", "215.0.0", "215.0.0"},
        {{}, "settings.json", "packageKey", "otherKey", "packageKey"},
        {{}, "resources/ClientConfig.json", "\"serverId\": 1", "\"serverId\": 2", "selectSeverType"},
        {{}, "resources/ClientConfig.json", "]", "", "ClientConfig.json"},
        {{}, "resources/LaunchScene.json", "\"Camera\"", "\"Kamera\"", "LaunchScene.json"},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.hint);
        // Without a file of its own a case rewrites settings.json unchanged, as replacing "" with
        // "" alters nothing, which spares the loop a second path.
        const auto file = demo.app / (bad.file ? bad.file : "settings.json");
        const std::string good = ReadFileText(file);
        Testing::WriteFile(file, ReplaceAll(good, bad.from, bad.to));
        StartLauncher(bad.flags);
        EXPECT_EQ(launcher->Wait(), 2);
        // MatchesRegex must match the whole text, so a second line, or a line without the
        // program's name in front, fails.
        EXPECT_THAT(launcher->Errors(), AllOf(HasSubstr(bad.hint), MatchesRegex("orvi-launcher: [^\n]+\n")));
        // Put back before the next case, which would otherwise fail for this one's reason.
        Testing::WriteFile(file, good);
    }
}

}  // namespace
