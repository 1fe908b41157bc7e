// Which road a launch takes, and what happens along each.

#include <csignal>

#include "extend/callback_manager.h"
#include "extend/plugin_resource.h"
#include "launch/flow/launch_fixture.h"
#include "platform/engine/services.h"
#include "platform/ui/page_renderer.h"
#include "platform/ui/slider.h"

using namespace Patch;
using namespace Platform;
using namespace testing;

namespace {

struct LaunchRoadsTest : Testing::LaunchFixture {};

TEST_F(LaunchRoadsTest, AHotUpdateReportsItsStepsAndTheGameClosesTheLauncher) {
    server.Break("account");  // it runs beside the launch, and would add its events at no fixed place
    // 2560 is the smallest memory size that gets through: the test with 2559 further down stops at
    // LowMem.
    Launch([](EngineOptions& options) { options.device.systemMemoryMb = 2560; });
    // As the display starts one: no notice came, so the game must not keep it.
    auto& ahead = GetServices().Provide<PageRenderer::Ahead>(std::make_shared<PageRenderer::Ahead>());
    // The id is copied while the renderer runs, since Id() reads 0 after the hand-over and the
    // probe at the end still needs the process number.
    const pid_t renderer = ahead.Id();
    ASSERT_NE(renderer, 0);
    engine.Step();
    // Holding the object here lets the test read the totals after the hand-over, when the manager
    // no longer returns it.
    const auto data = AppLaunchManager::Instance()->GetPatchDataObj();
    std::string steps;
    std::string lastSizeText;
    // The size text is sampled on whatever notification comes, so the last one ending in MB
    // survives when later steps replace it.
    data->NotGCPropertyChanged.Add([&](DataObj&, std::string_view name) {
        if (name == "patchStep") steps += ToString(data->patchStep()) + " ";
        if (data->progressDoingText().ends_with("MB")) lastSizeText = data->progressDoingText();
    });
    ASSERT_TRUE(ReachesBuild(2));

    EXPECT_EQ(steps,
              "FetchOnlineVersion CheckUpdate InitPackage AssetPackage ScriptPackage RawPackage "
              "InitRemotePackage LoadDll ");
    auto events = Events();
    std::erase_if(events, [](const std::string& event) { return !event.starts_with("jspatch"); });
    EXPECT_THAT(events, ElementsAre("jspatch/logCode12", "jspatch2/logCode86", "jspatch/logCode17",
                                    "jspatch/logCode19", "jspatch/logCode37", "jspatch/logCode36",
                                    "jspatch/logCode80"));
    // Argument 0 fills both places, so the last size text has to show a finished download, as in
    // 3.50MB/3.50MB for a total of 3.5.
    EXPECT_EQ(lastSizeText,
              fmt::format("正在下载资源 {0:.2f}MB/{0:.2f}MB", ToMegabytes(data->totalDownloadBytes())));
    // tp and sign are matched by form only; 10000000 is version 1.0.0 packed as 1 * 10,000,000 + 0
    // * 100,000 + 0.
    EXPECT_THAT(
        server.Requests("version"),
        ElementsAre(ContainsRegex(" app_id=orvi-demo&client_version_code=10000000&lang=en&os_version=3"
                                  "&server_type=1&source_channel_code=demo&tp=[0-9]+&sign=[0-9a-f]{32}$")));
    EXPECT_THAT(server.Requests("content"),
                Not(Contains(HasSubstr(demo.ContentName("RawPackage/Extras/credits.txt")))));
    EXPECT_EQ(engine.log.Count(". ret:OK"), 3);
    EXPECT_EQ(engine.log.Count("LoadMetadataForAOTAssembly:"), 3);

    EXPECT_FALSE(AppLaunchManager::Instance()->GetPatchDataObj());
    EXPECT_FALSE(CallbackManager::GetCallback("CloseHotUpdateCallback") ||
                 CallbackManager::GetCallback("OnInitEngine"));
    EXPECT_FALSE(GetScene().Find("PatchUIManager") || GetScene().Find("LaunchWnd_LS") ||
                 GetScene().Find("UpdateWnd_LS"));
    EXPECT_THAT(DescribeScreen(), StartsWith("Sample game, build 2"));
    EXPECT_EQ(ahead.Id(), 0);
    // Signal 0 sends nothing and only asks whether the process exists. The answer is polled
    // because a process ends some time after it is told to.
    EXPECT_TRUE(Testing::Eventually([&] { return kill(renderer, 0) != 0; }))
        << "the renderer started ahead outlived the hand-over";
}

TEST_F(LaunchRoadsTest, ALaunchWithNothingNewAsksOnlyForTheVersionsOverConnectionsItKeeps) {
    const std::string routes[] = {"domain", "version", "package-version", "manifest", "content"};
    const auto count = [&] {
        std::map<std::string, std::size_t> requests;
        for (const std::string& route : routes) requests[route] = server.Requests(route).size();
        return requests;
    };
    Launch();
    ASSERT_TRUE(ReachesBuild(2));
    const auto first = count();
    const std::size_t connections = server.Connections();
    // Without downloads in the first launch, the zero for content in the second would prove
    // nothing.
    ASSERT_GT(first.at("content"), 0U);

    Launch();
    ASSERT_TRUE(Logs("GameClient ready build=2", 2));
    std::map<std::string, std::size_t> warm = count();
    // The server counts over both launches, so the first launch's share is taken off; counts only
    // grow, which keeps the unsigned subtraction from wrapping.
    for (auto& [route, requests] : warm) requests -= first.at(route);
    EXPECT_THAT(warm, ElementsAre(Pair("content", 0), Pair("domain", 1), Pair("manifest", 0),
                                  Pair("package-version", 3), Pair("version", 1)));
    // The menu request may run beside the domain request, and needs a connection of its own then.
    EXPECT_LE(server.Connections() - connections, 2U);
}

TEST_F(LaunchRoadsTest, AGameThatLeavesTheLauncherOpenIsNeverStartedTwice) {
    Launch();
    engine.Step();
    // With no close callback the game starts but the launcher's data stays, which lets the calls
    // below drive the finished launch again.
    CallbackManager::RemoveCallback("CloseHotUpdateCallback");
    ASSERT_TRUE(ReachesBuild(2));

    AppLaunchManager::Instance()->FetchOnlineVersion();
    ASSERT_TRUE(Logs("【热更新】平台返回：", 2));
    EXPECT_TRUE(Data().IsOver());

    Data().setPatchErrorType(ErrorType::BigVersion);
    Data().ClickConfirmBtn();
    ASSERT_TRUE(engine.StepUntil([] { return Data().IsOver(); }));
    // One start loads metadata three times, as the first test shows, so a second start would raise
    // this count.
    EXPECT_EQ(engine.log.Count("LoadMetadataForAOTAssembly:"), 3);
}

TEST_F(LaunchRoadsTest, TooLittleMemoryEndsTheLaunchBeforeItAsksAnything) {
    Launch([](EngineOptions& options) { options.device.systemMemoryMb = 2559; });
    ASSERT_TRUE(Shows("not have enough memory"));
    EXPECT_EQ(Data().patchStep(), PatchStep::LowMem);
    EXPECT_FALSE(GetScene().Find("slider"));
    // Waiting for the user id answer gives a domain request time to turn up, so the empty list is
    // not just read too early.
    ASSERT_TRUE(Logs("GetCuid code200"));
    EXPECT_THAT(server.Requests("domain"), IsEmpty());
}

// One row holds the client's version, the fields of the version answer, and the outcome. A build
// of 0 means that no game starts and the update notice shows instead.
struct Decision {
    const char* local;
    Json answer;
    int updateStatus;
    int build;
};

struct LaunchDecisionTest : Testing::LaunchFixture, WithParamInterface<Decision> {};

TEST_P(LaunchDecisionTest, FollowsTheVersionsAndTheResourceAddress) {
    server.AnswerVersion(GetParam().answer);
    Launch([](EngineOptions& options) { options.settings.version = GetParam().local; });
    engine.Step();
    const auto data = AppLaunchManager::Instance()->GetPatchDataObj();
    ASSERT_TRUE(GetParam().build ? ReachesBuild(GetParam().build) : Shows("[UPDATE]"));
    EXPECT_EQ(data->updateStatus(), GetParam().updateStatus);
    if (!GetParam().build) {
        EXPECT_EQ(static_cast<bool>(GetScene().Find("startBtn")), GetParam().updateStatus == 1);
    }
}

// Versions pack as major * 10,000,000 + minor * 100,000 + patch. 1.10.0 is 11,000,000, above
// 10,900,099 (1.9.99), though a comparison as text would say otherwise. 1.4.937 is 10,400,937,
// below both 10,500,000 (1.5.0) and 10,400,938; there force_update 2 leads to status 1 and
// force_update 1 to status 2. In the last row the address "/" goes with build 1 and status 0,
// although 2.0.0 is named.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchDecisionTest,
    Values(Decision{"1.10.0", {{"client_version_code", 10'900'099}, {"force_update", 1}}, 3, 2},
           Decision{"1.4.937", {{"client_version_code", 10'500'000}, {"force_update", 2}}, 1, 0},
           Decision{"1.4.937", {{"client_version_code", 10'400'938}, {"force_update", 1}}, 2, 0},
           Decision{"1.0.0", {{"client_version_code", 20'000'000}, {"resources_file_url", "/"}}, 0, 1}));

TEST_F(LaunchRoadsTest, TheLastDomainEntryForThisClientNamesTheServers) {
    const auto entry = [&](const char* tag, const char* path) {
        return Json{{"tag", tag},
                    {"common_server_address", server.Url(path)},
                    {"account_server_address", server.Url(path)}};
    };
    // The second entry wins: it is the last whose tag is exactly none, and None differs in case.
    const Json list = {entry("none", "/first"), entry("none", "/second"), entry("None", "/other")};
    const std::string answer = DumpJson({{"code", 200}, {"data", {{"addres_list", list}}}});
    server.Answer("domain", answer);
    server.Break("account");
    Launch();
    ASSERT_TRUE(ReachesBuild(2) && Logs("GetCuid code-1"));
    EXPECT_EQ(PluginResource::platformInfoText, answer);
    EXPECT_THAT(server.Requests("version"), ElementsAre(StartsWith("/second/api/v1/client/get-config ")));

    engine.Advance(3.1);
    ASSERT_TRUE(Logs("GetCuid code-1", 2));
    // The first request went out without the prefix that the domain answer brings; the retry after
    // three seconds uses it.
    EXPECT_THAT(server.Requests("account"), ElementsAre(StartsWith("/api/"), StartsWith("/second/api/")));
}

TEST_F(LaunchRoadsTest, TheNoticesUpdateButtonInstallsOrOpensThePackageAndLeavesTheNoticeOpen) {
    // The trailing space must not hide the .apk ending, which is installed, while .APK below is
    // opened as a link and a blank address gives a message.
    const std::string apk = server.Url("/game.apk ");
    server.AnswerVersion(
        {{"client_version_code", 20'000'000}, {"fullPackageUrl", apk}, {"notice_title", "News"}});
    Launch();
    ASSERT_TRUE(Clicks("updateBtn"));
    EXPECT_TRUE(engine.log.Contains("DownloadInstallApk apkUrl=" + apk));

    Data().fullPackageUrl = server.Url("/game.APK");
    ASSERT_TRUE(Clicks("updateBtn"));
    Data().fullPackageUrl = " ";
    ASSERT_TRUE(Clicks("updateBtn"));
    EXPECT_THAT(engine.openedUrls, ElementsAre(server.Url("/game.APK")));
    EXPECT_THAT(VisibleTexts(), IsSupersetOf({"News", "No url to download package"}));

    ASSERT_TRUE(Clicks("closeBtn") && ReachesBuild(2));
    EXPECT_THAT(Events(), IsSupersetOf({"UpdateWindow_show", "UpdateWindow_update", "UpdateWindow_start"}));
    EXPECT_THAT(ReadFileText(engine.dataFolder / "services/attribution.jsonl"), HasSubstr("af_update"));
}

TEST_F(LaunchRoadsTest, TheCommunityButtonFollowsTheMenuServiceAndTheBarRunsOnTimeAlone) {
    server.Answer(
        "menu",
        R"({"code": 200, "data": {"home_menu": [{"enable": 1, "action_content": "http://127.0.0.1/c"}]}})");
    server.Break("version");
    Launch();
    ASSERT_TRUE(Clicks("CommunityBtn"));
    EXPECT_THAT(engine.openedUrls, ElementsAre("http://127.0.0.1/c"));
    // A second Preferences object reads the file, so this proves the value was saved and not just
    // held in memory.
    EXPECT_EQ(Preferences(engine.dataFolder / "preferences.json").GetInt("community_enable"), 1);
    EXPECT_TRUE(Shows("Loading, please wait patiently ... step[FetchOnlineVersion]"));

    const auto bar = GetScene().Find("slider")->GetComponent<Slider>();
    engine.Advance(5);
    EXPECT_FLOAT_EQ(bar->Value(), 1);
    // A full bar starts over: one step and 2.5 seconds later it stands at 0.25, although the
    // version service still fails and nothing has progressed.
    engine.Step();
    engine.Advance(2.5);
    EXPECT_FLOAT_EQ(bar->Value(), 0.25F);
}

TEST_F(LaunchRoadsTest, AnUnusableMenuHidesTheButtonFromTheNextLaunchOn) {
    server.Answer("menu", R"({"code": 200, "data": {"home_menu": []}})");
    server.Break("version");
    // 1 is what a usable menu stores, so this launch begins with the button on show.
    GetPreferences().SetInt("community_enable", 1);
    Launch();
    ASSERT_TRUE(Logs("RequestMenuData Parse Json Error 200") && Clicks("CommunityBtn"));
    EXPECT_THAT(engine.openedUrls, IsEmpty());
    EXPECT_EQ(GetPreferences().GetInt("community_enable"), 2);
}

}  // namespace
