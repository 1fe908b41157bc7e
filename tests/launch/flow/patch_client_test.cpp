/*
 * Tests the launcher's root component against a local server: the user id request with its
 * retries, and the settings, cameras and focus reports around it. Each test starts a launch and,
 * where an answer matters, waits for it on the log or the screen. Breaking the version service
 * holds the launch at its first step, and storing an id beforehand keeps the user id request from
 * being sent.
 */
#include "launch/flow/patch_client.h"

#include "launch/base/player_ids.h"
#include "launch/flow/launch_fixture.h"

using namespace Patch;
using namespace Platform;
using namespace testing;

namespace {

struct PatchClientTest : Testing::LaunchFixture {};

TEST_F(PatchClientTest, EveryFailureOfTheUserIdRequestIsShownAndRetriedAfterThreeSeconds) {
    const std::pair<const char*, const char*> failures[] = {
        {R"({"code": 401, "msg": "bad sign"})", "[401] bad sign"},
        {R"({"code": 200, "data": {}})", "[200] no data"},
        {R"({"code": 200, "data": {"custom_user_id": "player-42)", "malformed JSON"},
    };
    server.Break("account");
    server.Break("version");  // keeps the launch window up
    Launch();
    ASSERT_TRUE(Shows("[-1] The server answered with status 503"));
    server.Mend("account");
    for (const auto& [answer, text] : failures) {
        server.Answer("account", answer);
        // Advancing by exactly three seconds must not send yet and the next step must, so the
        // count is taken before and compared in between.
        const int sent = engine.log.Count("###GetCuid POST:");
        engine.Advance(3);
        EXPECT_EQ(engine.log.Count("###GetCuid POST:"), sent);
        engine.Step();
        ASSERT_TRUE(Shows(text));
    }
    // One failure for status 503 and one for each of the three answers.
    EXPECT_EQ(std::ranges::count(Events(), "loading/GetCuidFailed"), 4);
    // No id was accepted, not even the one readable in the cut-off JSON.
    EXPECT_FALSE(engine.log.Contains("Screen.dpi=") || engine.log.Contains("player-42"));
}

TEST_F(PatchClientTest, TheUserIdRequestGoesOnAfterTheGameHasTakenOver) {
    server.Break("account");
    Launch();
    ASSERT_TRUE(ReachesBuild(2) && Logs("GetCuid code-1"));
    engine.Advance(3.1);
    ASSERT_TRUE(Logs("GetCuid code-1", 2));
    EXPECT_FALSE(engine.log.Contains("SceneSingleton 不存在"));  // the failures have no window to go to
    server.Mend("account");
    engine.Advance(3.1);
    ASSERT_TRUE(Logs("Screen.resolution=2400 1080"));
    EXPECT_EQ(PatchUtil::Getcuid(), "player-42");
    EXPECT_EQ(Preferences(engine.dataFolder / "preferences.json").GetString("ORVI_USER_CUID"), "player-42");
    EXPECT_THAT(server.Requests("account").back(), HasSubstr("client_platform=3&client_version=10000000&"));
}

TEST_F(PatchClientTest, WithAStoredIdTheSettingsApplyAtCreation) {
    // Each row is the stored preference, the common level and the level applied. Lower-case ultra
    // is not taken for Ultra and gives 4. Ultra gives 7, which lies past the levels 0 to 6, and
    // the applied level is then 0.
    const std::tuple<const char*, int, int> cases[] = {
        {nullptr, 6, 6}, {"Fast", 3, 3}, {"Balanced", 5, 5}, {"ultra", 4, 4}, {"Ultra", 7, 0}};
    PatchUtil::Setcuid("player-42");
    for (const auto& [preference, common, applied] : cases) {
        if (preference) GetPreferences().SetString("GRAPHIC_QUALITY", preference);
        Launch();
        // Resetting the quality keeps a level from the row before from passing as this row's.
        GetQuality() = {.levelCount = 7};
        PatchClient::Instance()->RefreshQualityLevel();
        EXPECT_EQ(PatchClient::Instance()->GetCommonQualityLevel(), common);
        EXPECT_EQ(GetQuality().level, applied);
    }
    EXPECT_EQ(GetScreen().sleepTimeout, Screen::neverSleep);
    EXPECT_EQ(GetPreferences().GetString("LANGUAGE_TYPE"), "EN");
    EXPECT_FALSE(engine.log.Contains("###GetCuid"));
}

TEST_F(PatchClientTest, ASecondRootComponentRemovesItselfAndFocusIsReportedWithTheStep) {
    server.Break("version");
    Launch();
    const auto first = PatchClient::Instance();
    const Handle<PatchClient> second = &engine.Add<PatchClient>();
    ASSERT_TRUE(Logs("请求平台 url="));
    EXPECT_FALSE(second);
    EXPECT_EQ(PatchClient::Instance(), first);
    EXPECT_EQ(engine.log.Count("###GetCuid"), 1);

    GetEngine().SetFocus(false);
    // The focus event is next to last because one more event follows it.
    EXPECT_EQ(Events().at(Events().size() - 2), "jspatch2/logCode83");
    EXPECT_TRUE(engine.log.Contains("83 msg=FetchOnlineVersion"));
}

TEST_F(PatchClientTest, TheCameraStackHoldsEachCameraOnceInOrderOfDepth) {
    Launch();
    engine.Step();
    auto& low = engine.Add<Camera>("low");
    auto& high = engine.Add<Camera>("high");
    high.depth = 40;
    // high goes in twice and ahead of low, so the result shows both the sorting and the dropping
    // of duplicates.
    for (Camera* camera : {&high, &low, &high}) PatchClient::Instance()->PushCameraStack(*camera);

    std::vector<std::string> names;
    for (const auto& camera : PatchClient::Instance()->GetCameraRoot()->cameraStack)
        names.push_back(camera->Owner().name);
    EXPECT_THAT(names, ElementsAre("low", "UICamera", "high"));
}

}  // namespace
