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

    /// Runs the launch for `seconds` while it is in the domain step, and gives the time at which each domain
    /// request was sent. The clock stands still while a request is out and until the launch has seen it fail,
    /// so that the time of its failure is that of the request, however slow the machine.
    std::vector<double> DomainRequestTimes(double seconds) {
        std::vector<double> sent;
        const auto inDomainStep = [] { return Data().patchStep() == PatchStep::InitDomainInfo; };
        const double end = engine.clock->seconds + seconds;
        while (engine.clock->seconds < end) {
            engine.Step();
            if (!inDomainStep()) break;
            if (Data().patchErrorType() != ErrorType::None) continue;
            sent.push_back(engine.clock->seconds);
            EXPECT_TRUE(engine.StepUntil(
                [&] { return Data().patchErrorType() != ErrorType::None || !inDomainStep(); }));
            if (!inDomainStep()) break;
            EXPECT_TRUE(FailsWith(ErrorType::FetchDomainError));
            // The domain step looks for the failure once a frame, and may have looked in this frame before
            // the request failed: its pause starts at the next frame, which must come before the clock moves
            // on.
            engine.Step(0);
        }
        return sent;
    }

    /// Checks the pauses between the requests: from 1 s, doubled after each failure up to 10 s, each a fifth
    /// longer or shorter at random, and late by up to a frame. Gives each pause less its nominal length.
    static std::vector<double> PauseDeviations(const std::vector<double>& sent) {
        std::vector<double> deviations;
        double nominal = 1;
        for (std::size_t i = 1; i < sent.size(); ++i, nominal = std::min(nominal * 2, maximumPause)) {
            const double pause = sent[i] - sent[i - 1];
            EXPECT_THAT(pause, AllOf(Ge(nominal * 0.8), Le(nominal * 1.2 + frame))) << "pause " << i;
            deviations.push_back(pause - nominal);
        }
        return deviations;
    }

    static constexpr double frame = Testing::TestEngine::frameSeconds;
    static constexpr double maximumPause = 10;
};

TEST_F(LaunchRecoveryTest, AFailingDomainServiceIsAskedLessAndLessOften) {
    server.Break("domain");
    Launch();
    const std::vector<double> sent = DomainRequestTimes(20);
    EXPECT_EQ(server.Requests("domain").size(), 5);  // at about 0, 1, 3, 7 and 15 s
    EXPECT_EQ(sent.size(), 5);
    PauseDeviations(sent);
}

TEST_F(LaunchRecoveryTest, AfterTheDomainServiceComesBackTheLaunchGoesOnWithinTheLongestPause) {
    server.Break("domain");
    server.Break("version");  // keeps the launch in the next step
    Launch();
    const std::vector<double> failing = DomainRequestTimes(45);
    ASSERT_GE(failing.size(), 7);  // so that the last two pauses were at their longest
    const std::vector<double> deviations = PauseDeviations(failing);
    // Without the random part, a pause would be exact, or late by the frame it ends in.
    EXPECT_TRUE(
        std::ranges::any_of(deviations, [](double deviation) { return deviation < 0 || deviation > frame; }));

    server.Mend("domain");
    const double mended = engine.clock->seconds;
    const std::vector<double> recovering = DomainRequestTimes(maximumPause * 1.2 + frame);
    ASSERT_EQ(recovering.size(), 1);
    EXPECT_LE(recovering[0] - mended, maximumPause * 1.2 + frame);
    EXPECT_EQ(Data().patchStep(), PatchStep::FetchOnlineVersion);
    ASSERT_TRUE(Logs("请求平台 url="));  // with the clock standing still: the launch waits no longer
}

TEST_F(LaunchRecoveryTest, TheDomainStepAsksUntilItIsAnsweredAndNoConfirmationGetsPastIt) {
    const std::pair<const char*, const char*> badAnswers[] = {
        {"", "data == null"},
        {"<html>", "malformed JSON"},
        {R"({"code": 500})", "LoadDomainInfo temp.code == 500"},
        {R"({"code": 200, "data": {}})", "LoadDomainInfo temp.data == null"},
    };
    // The domain step pauses between its requests, so these let the clock run.
    const auto logs = [&](const char* text) {
        return engine.StepUntil([&] { return engine.log.Contains(text); }, Testing::TestEngine::frameSeconds);
    };
    const auto shows = [&](const char* text) {
        return engine.StepUntil([&] { return DescribeScreen().find(text) != std::string::npos; },
                                Testing::TestEngine::frameSeconds);
    };
    server.Break("domain");
    server.AnswerVersion({{"client_version_code", 20'000'000}, {"force_update", 1}});
    Launch();
    ASSERT_TRUE(FailsWith(ErrorType::FetchDomainError));
    for (const auto& [answer, error] : badAnswers) {
        server.Answer("domain", answer);
        server.Mend("domain");
        ASSERT_TRUE(logs(error) && FailsWith(ErrorType::FetchDomainError) && Clicks("RETRY"));
        EXPECT_EQ(Data().patchStep(), PatchStep::InitDomainInfo);
    }

    ASSERT_TRUE(shows("[RETRY]"));
    server.Answer("domain", R"({"code": 200, "data": {"addres_list": []}})");
    ASSERT_TRUE(shows("[UPDATE]"));
    EXPECT_THAT(VisibleTexts(), Not(Contains("RETRY")));
    EXPECT_FALSE(GetScene().Find("errorWnd"));
    EXPECT_THAT(server.Requests("package-version"), IsEmpty());
}

TEST_F(LaunchRecoveryTest, RetryDuringTheDomainServicesPauseAsksAtOnceAndThePausesGoOnGrowing) {
    server.Break("domain");
    Launch();
    // Requests at about 0, 1 and 3 s; the next one is due at about 7 s.
    ASSERT_EQ(DomainRequestTimes(4).size(), 3);

    // With the clock standing still from here on, only a press can send a request.
    const auto press = [&] {
        const std::size_t before = server.Requests("domain").size();
        if (!Clicks("RETRY")) return false;
        engine.Step(0);
        EXPECT_EQ(Data().patchErrorType(), ErrorType::None) << "sent in the first frame after the press";
        EXPECT_THAT(DescribeScreen(), HasSubstr("Getting the game ready")) << "and no error panel";
        return engine.StepUntil([&] { return server.Requests("domain").size() == before + 1; });
    };
    ASSERT_TRUE(press());
    ASSERT_TRUE(FailsWith(ErrorType::FetchDomainError));
    EXPECT_EQ(server.Requests("domain").size(), 4) << "one request a press";
    const double failed = engine.clock->seconds;

    // The pause after the fourth failure is the fourth, 8 s, as it would have been without the press.
    const std::vector<double> unasked = DomainRequestTimes(9.8);
    ASSERT_EQ(unasked.size(), 1);
    EXPECT_THAT(unasked[0] - failed, AllOf(Ge(8 * 0.8), Le(8 * 1.2 + frame)));

    server.Mend("domain");
    ASSERT_TRUE(press());
    EXPECT_TRUE(ReachesBuild(2));
    EXPECT_EQ(server.Requests("domain").size(), 6);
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
    engine.Step();
    const auto data = AppLaunchManager::Instance()->GetPatchDataObj();
    std::string steps;
    data->NotGCPropertyChanged.Add([&](DataObj&, std::string_view name) {
        if (name == "patchStep") steps += ToString(data->patchStep()) + " ";
    });
    ASSERT_TRUE(FailsWith(ErrorType::BigVersion));
    // At once, while the other two packages are still being initialised.
    fs::remove(inTheWay);
    ASSERT_TRUE(Clicks("RETRY") && ReachesBuild(2));
    auto successes = engine.log.Lines();
    std::erase_if(successes, [](const std::string& line) { return !line.ends_with("资源包初始化成功！"); });
    EXPECT_THAT(successes, ElementsAre(StartsWith("ScriptsPackage"), StartsWith("RawPackage"),
                                       StartsWith("DefaultPackage")));
    // The failed pass reached the remote step as well, as the retry did: in the step shown and in the report.
    EXPECT_EQ(
        steps,
        "FetchOnlineVersion CheckUpdate InitPackage AssetPackage ScriptPackage RawPackage InitRemotePackage "
        "InitPackage AssetPackage ScriptPackage RawPackage InitRemotePackage LoadDll ");
    const std::string events = ReadFileText(engine.dataFolder / "services/analytics.jsonl");
    const auto reports = Split(Trim(events), '\n');
    EXPECT_EQ(std::ranges::count_if(reports,
                                    [](std::string_view line) {
                                        return ParseJson(line).at("properties").value("log_msg", "") ==
                                               "UpdatePatch";
                                    }),
              2);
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
