#include "services/sdk_util.h"

#include "scripted_phone.h"
#include "services/native_utils.h"
#include "services/telemetry.h"

using namespace Patch;
using namespace Testing;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

struct StartUpTest : PhoneTest {
    void RunFrames(double seconds) {
        for (double passed = 0; passed < seconds; passed += frameSeconds) {
            Step();
            SDKUtil::Update();
        }
    }
    void InitAndSettle() {
        SDKUtil::Init();
        Step(0);
        TakeCalls();
    }
};

TEST_F(StartUpTest, ServicesStartInOrder) {
    java.results["GetDeviceDetail"] = "Pocket 9";
    SDKUtil::Init();
    NativeUtils::BuglyConfig();
    EXPECT_THAT(TakeCalls(),
                ElementsAre("analytics.Start ThinkingAnalytics live-id https://a.test/",
                            "analytics.EnableAutoEvents 35", "analytics.SetSuperProperties 9",
                            "analytics.TrackFirstTime device_active", "analytics.SetLogging false",
                            "push.CheckDependencies", "crash.Start crash-id",
                            "com.talven.orviadapter.OrviAdapter.GetDeviceDetail(activity)",
                            "crash.AddSceneData DeviceDetail=Pocket 9",
                            "crash.AddSceneData device_id=device%2F%C3%A9"));
    EXPECT_FALSE(FindValue(analytics.superProperties, "operatingSystem"));
    EXPECT_EQ(GetPreferences().GetInt("SDK_INIT_FINISH"), 1);

    Step();
    EXPECT_THAT(TakeCalls(),
                ElementsAre("attribution.SetDebug false", "attribution.Configure dev-key 0123456789",
                            "attribution.SetCustomerUserId distinct-7", "attribution.Wait 60",
                            "attribution.SetInviteTemplate abcd", "attribution.Start"));
    for (const char* secret : {"live-id", "dev-key", "crash-id", "distinct-7", "device/"}) {
        EXPECT_FALSE(log.Contains(secret)) << secret;
    }
}

TEST_F(StartUpTest, TheCrashReporterPrefersTheGamesDeviceId) {
    SDKUtil::Init();
    PatchUtil::SetDeviceIDByShuShu("from-game");
    NativeUtils::BuglyConfig();
    EXPECT_EQ(TakeCalls().back(), "crash.AddSceneData device_id=from-game");
}

TEST_F(StartUpTest, OnlyAServerEntryCanChooseTheReleaseProject) {
    const auto project = [] {
        SDKUtil::InitShuShuSDK();
        return std::string(Split(TakeCalls().front(), ' ').at(2));
    };
    ClientConfig::Instance->serverList[0].disableLog = 2;
    EXPECT_EQ(project(), "live-id");
    ClientConfig::Instance->serverList[0].disableLog = 1;
    EXPECT_EQ(project(), "debug-id");
    ClientConfig::Instance->serverList.clear();
    EXPECT_EQ(project(), "debug-id");

    ClientConfig::Instance.reset();
    analytics.superProperties.clear();
    EXPECT_EQ(project(), "debug-id");
    EXPECT_THAT(analytics.superProperties, IsEmpty());
}

TEST_F(StartUpTest, TheSocialServiceStartsOnceAGameSecondAfterTheOthers) {
    RunFrames(3);
    EXPECT_THAT(TakeCalls(), IsEmpty());
    InitAndSettle();

    GetTime().timeScale = 0.5;
    RunFrames(2 - frameSeconds);
    EXPECT_THAT(TakeCalls(), IsEmpty());
    RunFrames(frameSeconds);
    EXPECT_THAT(TakeCalls(), ElementsAre("social.Initialize"));

    social.finish();
    EXPECT_TRUE(log.Contains("Failed to Initialize the Facebook SDK"));
    social.initialized = true;
    social.finish();
    RunFrames(3);
    EXPECT_THAT(TakeCalls(), ElementsAre("social.ActivateApp"));
    EXPECT_TRUE(log.Contains("Init Ok, AppId: social-5"));
}

TEST_F(StartUpTest, ASocialServiceThatThrowsIsNotTriedAgain) {
    social.broken = true;
    InitAndSettle();
    RunFrames(3);
    EXPECT_THAT(TakeCalls(), ElementsAre("social.Initialize"));
    EXPECT_THAT(log.Errors(), ElementsAre(testing::HasSubstr("no social SDK")));
}

using AttributionEventTest = PhoneTest;

TEST_F(AttributionEventTest, CallsAreDispatchedByName) {
    struct Case {
        const char *name, *json, *call;
    };
    const Case cases[] = {
        {"logEvent",
         R"({"funcName": "af_purchase", "price": 1.99, "currencyCode": "USD", "productId": "p1"})",
         R"(attribution.SendEvent af_purchase {"funcName":"af_purchase","af_revenue":"1.99",)"
         R"("af_currency":"USD","af_content_id":"p1"})"},
        {"logEvent", R"({"won": true})", R"(attribution.SendEvent  {"won":"true"})"},
        {"logEvent", "null", "attribution.SendEvent  {}"},
        {"logEvent", "{broken", ""},
        {"logEvent", "[1]", ""},
        {"setAdditionalData", R"({"price": 7})", R"(attribution.SetAdditionalData {"price":"7"})"},
        {"start", "{}", ""},
        {"other", "{}", ""},
    };
    for (const auto& [name, json, call] : cases) {
        EXPECT_EQ(SDKUtil::AFSDK_Call(name, json), "");
        const auto calls = TakeCalls();
        EXPECT_EQ(calls.empty() ? "" : calls[0], call) << name << ' ' << json;
    }
    EXPECT_THROW(SDKUtil::AppsFlyerEventC("{broken"), JsonError);
}

TEST_F(AttributionEventTest, ValuesReachTheServiceAndNoLog) {
    SDKUtil::AFLogEventC({{"funcName", "af_update"}, {"cuid", "user-991"}, {"big", std::int64_t{1} << 40}});
    EXPECT_THAT(TakeCalls(), ElementsAre(R"(attribution.SendEvent af_update {"funcName":"af_update",)"
                                         R"("cuid":"user-991","big":"1099511627776"})"));
    EXPECT_TRUE(log.Contains("SDKLogEvent AppsFlyerEventC af_update"));

    SDKUtil::AFSDK_Call("setAdditionalData", R"({"cuid": "user-991"})");
    EXPECT_FALSE(log.Contains("user-991"));
    EXPECT_THAT(attribution.debugLog, Contains("JsonToStringDict:|cuid"));
    EXPECT_THAT(attribution.debugLog, Not(Contains(testing::HasSubstr("user-991"))));
}

}  // namespace
