// Whatever fails, the player sees it, and a retry gets to the game without skipping a check.

#include "launch/flow/launch_fixture.h"
#include "platform/ui/label.h"

using namespace Patch;
using namespace Platform;
using namespace testing;
using Testing::Demo;
using Testing::WriteFile;
namespace fs = std::filesystem;

namespace {

struct LaunchRecoveryTest : Testing::LaunchFixture {
    bool FailsWith(ErrorType error) {
        return Shows("[RETRY]") && engine.StepUntil([&] { return Data().patchErrorType() == error; });
    }
};

TEST_F(LaunchRecoveryTest, TheDomainStepAsksUntilItIsAnsweredAndNoConfirmationGetsPastIt) {
    const std::pair<const char*, const char*> badAnswers[] = {
        {"", "data == null"},
        {"<html>", "malformed JSON"},
        {R"({"code": 500})", "LoadDomainInfo temp.code == 500"},
        {R"({"code": 200, "data": {}})", "LoadDomainInfo temp.data == null"},
    };
    server.Break("domain");
    server.AnswerVersion({{"client_version_code", 20'000'000}, {"force_update", 1}});
    Launch();
    ASSERT_TRUE(FailsWith(ErrorType::FetchDomainError));
    for (const auto& [answer, error] : badAnswers) {
        server.Answer("domain", answer);
        server.Mend("domain");
        ASSERT_TRUE(Logs(error) && FailsWith(ErrorType::FetchDomainError) && Clicks("RETRY"));
        EXPECT_EQ(Data().patchStep(), PatchStep::InitDomainInfo);
    }

    ASSERT_TRUE(Shows("[RETRY]"));
    server.Answer("domain", R"({"code": 200, "data": {"addres_list": []}})");
    ASSERT_TRUE(Shows("[UPDATE]"));
    EXPECT_THAT(VisibleTexts(), Not(Contains("RETRY")));
    EXPECT_FALSE(GetScene().Find("errorWnd"));
    EXPECT_THAT(server.Requests("package-version"), IsEmpty());
}

TEST_F(LaunchRecoveryTest, OverlongTextsFromTheServersAreCutShortBeforeTheyAreLaidOut) {
    const auto times = [](std::size_t count) { return ReplaceAll(std::string(count, '.'), ".", "新"); };
    server.Answer("account", DumpJson({{"code", 7}, {"msg", times(1000)}}));
    server.AnswerVersion({{"client_version_code", 20'000'000}, {"notice_title", times(1000)}});
    Launch();
    ASSERT_TRUE(Logs("GetCuid code200"));
    EXPECT_EQ(GetScene().Find("DebugTips")->GetComponent<Label>()->Text(), "[7] " + times(296) + "…");
    ASSERT_TRUE(Shows("[UPDATE]"));
    EXPECT_THAT(VisibleTexts(), Contains(times(300) + "…"));
}

struct VersionFailure {
    const char* answer;
    const char* line;
    const char* event;
    int eventCount;
};

struct VersionRetryTest : LaunchRecoveryTest, WithParamInterface<VersionFailure> {};

TEST_P(VersionRetryTest, SixRequestsTwoSecondsApartThenOneMoreOnRetry) {
    GetParam().answer ? server.Answer("version", GetParam().answer) : server.Break("version");
    Launch();
    for (int triesLeft = 4; triesLeft >= 0; --triesLeft) {
        ASSERT_TRUE(Logs(fmt::format("【热更新】版本拉取，还剩{}次", triesLeft)));
        engine.Advance(2);
        EXPECT_EQ(engine.log.Count("请求平台 url="), 5 - triesLeft);
        engine.Step();
    }
    ASSERT_TRUE(FailsWith(ErrorType::FetchOnlineVersion));
    EXPECT_EQ(engine.log.Count(GetParam().line), 6);
    EXPECT_EQ(std::ranges::count(Events(), GetParam().event), GetParam().eventCount);

    server.Mend("version");
    server.AnswerVersion();
    ASSERT_TRUE(Clicks("RETRY"));
    EXPECT_THAT(DescribeScreen(), HasSubstr("Loading, please wait"));
    ASSERT_TRUE(ReachesBuild(2));
    EXPECT_EQ(server.Requests("version").size(), 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionRetryTest,
                         Values(VersionFailure{"", "平台返回空对象", "jspatch/logCode13", 1},
                                VersionFailure{"null", "平台返回解析失败", "jspatch/logCode14", 1},
                                VersionFailure{R"({"code": 7})", "平台返回错误码：7", "jspatch/logCode15", 6},
                                VersionFailure{nullptr, "请求平台报错", "jspatch/logCode16", 1}));

TEST_F(LaunchRecoveryTest, ARetriedDownloadCountsEachFileOnceAndRunsOnceHoweverOftenItIsConfirmed) {
    server.Break("content");
    GetPreferences().SetString("LANGUAGE_TYPE", "CN");
    Launch();
    ASSERT_TRUE(Shows("互联网已断开连接，请重试。"));
    const auto data = AppLaunchManager::Instance()->GetPatchDataObj();
    const std::int64_t total = data->totalDownloadBytes();
    EXPECT_THAT(DescribeScreen(), HasSubstr(fmt::format("正在下载资源[0.0MB/{:.1f}MB]", ToMegabytes(total))));
    EXPECT_THAT(data->errorMsg, HasSubstr("503"));
    EXPECT_THAT(Events(), Contains("jspatch/logCode72"));

    server.Mend("content");
    const std::size_t failedRequests = server.Requests("content").size();
    GetEngine().inputPhase.Add([data] { data->ClickConfirmBtn(); });
    ASSERT_TRUE(ReachesBuild(2));
    EXPECT_EQ(data->downloaders.size(), 3);
    EXPECT_EQ(data->totalDownloadBytes(), total);
    EXPECT_EQ(server.Requests("content").size() - failedRequests, data->totalDownloadCount());
    EXPECT_EQ(engine.log.Count("【热更新】点击开始下载"), 2);
    EXPECT_EQ(GetScene().FindAll<AssetRes::AssetResMgr>().size(), 1);
}

TEST_F(LaunchRecoveryTest, AfterAManifestFailureTheRetryFollowsTheVersionServiceToAnotherServer) {
    server.AnswerVersion({{"resources_file_url", server.Url("/stale")}});
    Launch();
    ASSERT_TRUE(FailsWith(ErrorType::ParseVersionFile));
    EXPECT_EQ(Data().errorFileName, "version");
    server.AnswerVersion();
    ASSERT_TRUE(Clicks("RETRY") && ReachesBuild(2));
}

TEST_F(LaunchRecoveryTest, ARetryInitialisesThePackagesThatFailed) {
    const auto inTheWay = WriteFile(engine.dataFolder / "packages/DefaultPackage", "not a folder");
    Launch();
    ASSERT_TRUE(FailsWith(ErrorType::BigVersion));
    // At once, while the other two packages are still being initialised.
    fs::remove(inTheWay);
    ASSERT_TRUE(Clicks("RETRY") && ReachesBuild(2));
    auto successes = engine.log.Lines();
    std::erase_if(successes, [](const std::string& line) { return !line.ends_with("资源包初始化成功！"); });
    EXPECT_THAT(successes, ElementsAre(StartsWith("ScriptsPackage"), StartsWith("RawPackage"),
                                       StartsWith("DefaultPackage")));
}

struct HandOverFailureTest : LaunchRecoveryTest, WithParamInterface<const char*> {};

TEST_P(HandOverFailureTest, ShowsThePanelAndARetryPicksUpTheRepairedPackage) {
    const fs::path source = demo.content / GetParam();
    const std::string package = *fs::path(GetParam()).begin();
    const std::string good = ReadFileText(source);
    WriteFile(source, R"({"name": "Broken", "components": [{"type": "Unknown"}]})");
    demo.Publish(package, "3");
    Launch();
    ASSERT_TRUE(Logs("The game could not be started") && Clicks("RETRY"));
    ASSERT_TRUE(Logs("The game could not be started", 2));

    WriteFile(source, good);
    demo.Publish(package, "4");
    ASSERT_TRUE(Clicks("RETRY") && ReachesBuild(2));
}

INSTANTIATE_TEST_SUITE_P(Cases, HandOverFailureTest, Values(Demo::gameModule, Demo::clientTemplate));

TEST_F(LaunchRecoveryTest, WithoutAnUpdateDamagedBuiltInFilesAreReportedAndTheRetryStaysOnThatRoad) {
    server.AnswerVersion({{"resources_file_url", ""}});
    const fs::path signature = demo.app / "packages/ScriptsPackage-1.manifest.sig";
    fs::rename(signature, demo.folder / "aside");
    Launch();
    ASSERT_TRUE(Logs("The game could not be started") && Shows("[RETRY]"));
    fs::rename(demo.folder / "aside", signature);
    ASSERT_TRUE(Clicks("RETRY") && ReachesBuild(1));
    EXPECT_THAT(Events(), Contains("jspatch/logCode81"));
}

TEST_F(LaunchRecoveryTest, WithoutAnUpdateWindowTheCachesAreClearedAndTheLauncherQuitsWithAnError) {
    fs::remove(demo.app / "resources/SceneWnd/UpdateWnd_LS.json");
    WriteFile(demo.app / "resources/SceneWnd/LaunchWnd_LS.json", "{");
    const auto cached = WriteFile(engine.dataFolder / "packages/ScriptsPackage/leftover", "x");
    Launch();
    ASSERT_TRUE(engine.StepUntil([] { return GetApplication().ExitStatus().has_value(); }));
    EXPECT_EQ(GetApplication().ExitStatus(), 1);
    EXPECT_EQ(engine.log.Count("SceneWnd/LaunchWnd_LS cannot be loaded"), 6);
    EXPECT_TRUE(engine.log.Contains("本地文件损坏，清空后重启") && engine.log.Contains("请重新启动游戏"));
    EXPECT_FALSE(fs::exists(cached));
}

}  // namespace
