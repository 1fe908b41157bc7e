#include "services/telemetry.h"

#include "launch/base/launch_host.h"
#include "launch/base/prefs_util.h"
#include "scripted_phone.h"

using namespace Patch;
using namespace Patch::PatchUtil;
using namespace Testing;

namespace {

struct Downloading final : LaunchHost {
    std::int64_t TotalDownloadBytes() const override { return 3 << 19; }
    std::string DefaultPackageVersion() const override { return "v42"; }
    int CommonQualityLevel() const override { return 6; }
};

struct TelemetryTest : PhoneTest {
    TelemetryTest() { Provide<LaunchHost, Downloading>(); }

    const Properties& Last() const { return analytics.tracked.at(analytics.tracked.size() - 1).properties; }
    PropertyValue LastCost() const {
        return FindValue(Last(), "cost_time") ? *FindValue(Last(), "cost_time") : "";
    }
};

TEST_F(TelemetryTest, EachRangeOfCodesHasItsEvent) {
    const std::map<std::string, std::vector<int>> codesByEvent{{"loading", {1, 82, 133, 300, 301}},
                                                               {"jspatch", {12, 27, 81}},
                                                               {"jspatch2", {83, 100}},
                                                               {"", {-1, 0, 2, 11, 101, 132, 134, 299, 302}}};
    for (const auto& [event, codes] : codesByEvent) {
        for (const int code : codes) {
            analytics.tracked.clear();
            SendLogCodeToServer(code, "");
            EXPECT_EQ(analytics.tracked.empty() ? "" : analytics.tracked[0].event, event) << code;
        }
    }
}

TEST_F(TelemetryTest, EachEventCarriesItsOwnProperties) {
    SendLogCodeToServer(ServerLogCode::GetDownloadFileSize, "1572864");
    EXPECT_EQ(Last(), (Properties{{"jspatch_size", 1.5F},
                                  {"jspatch_version", "v42"},
                                  {"sub_event", "logCode37"},
                                  {"log_msg", "1572864"},
                                  {"cost_time", 0}}));
    EXPECT_TRUE(log.Contains("DealShuShuLogCode jspatch 37 msg=1572864 size=1572864 vesion=v42"));

    SendLogCodeToServer(ServerLogCode::Launch);
    EXPECT_EQ(Last(), (Properties{{"sub_event", "logCode1"}, {"cost_time", 0}}));
    SendLogCodeToServer(ServerLogCode::PlatformResponseInfo);
    EXPECT_EQ(Last(), (Properties{{"sub_event", "logCode86"}}));
    DealShuShuLog("UpdateWindow_show", "");
    EXPECT_EQ(Last(), Properties());
    DealShuShuLog("own", "step", {{"log_msg", "old"}, {"level", 3}}, "new");
    EXPECT_EQ(Last(), (Properties{{"log_msg", "new"}, {"level", 3}, {"sub_event", "step"}}));
}

TEST_F(TelemetryTest, AnEndCarriesTheRealTimeSinceItsStart) {
    GetTime().timeScale = 0;
    const std::map<int, std::vector<int>> endsByStart{
        {1, {133}},     {12, {13, 17}}, {20, {21, 24}}, {25, {26}}, {30, {31, 34}}, {40, {41, 45}},
        {50, {51, 56}}, {60, {61, 65}}, {70, {71, 73}}, {87, {88}}, {300, {301}}};
    for (const auto& [start, ends] : endsByStart) {
        SendLogCodeToServer(start);
        Step(2.5);
        for (const int end : ends) {
            SendLogCodeToServer(end);
            EXPECT_EQ(LastCost(), PropertyValue(2.5F)) << end;
        }
        DealShuShuLogCode("own", ends.back() + 1, "");
        EXPECT_EQ(LastCost(), PropertyValue("")) << "after " << ends.back();
    }

    DealShuShuLog("loading", "GetCuid");
    Step(0.25);
    DealShuShuLog("loading", "GetCuidFailed", {}, "timed out");
    EXPECT_EQ(LastCost(), PropertyValue(0.25F));
}

TEST_F(TelemetryTest, TimesAreStoredPerUserEvenWhileEventsAreDropped) {
    const auto config = std::exchange(ClientConfig::Instance, std::nullopt);
    Step(4);
    SendLogCodeToServer(ServerLogCode::StartFetchOnlineVersion);
    EXPECT_TRUE(analytics.tracked.empty());
    EXPECT_EQ(GetPreferences().GetFloat("RecordTime_logCode12"), 4);

    ClientConfig::Instance = config;
    PrefsUtil::UserKey = "someone else";
    Step(1);
    SendLogCodeToServer(ServerLogCode::FetchOnlineVersionSuccess);
    EXPECT_EQ(LastCost(), PropertyValue(5.0F));
}

TEST_F(TelemetryTest, SuperPropertiesAreCompletedAroundTheCallers) {
    Properties properties;
    Properties superProperties{{"channel", "mine"}};
    DealShuShuLogBase("own", properties, superProperties);
    const Properties expected{{"channel", "mine"},
                              {"app_id", "game"},
                              {"operatingSystem", "Test OS"},
                              {"processorType", "Test CPU"},
                              {"processorCount", 8},
                              {"systemMemorySize", 8192},
                              {"graphicsDeviceName", "Software renderer"},
                              {"graphicsMemorySize", 0},
                              {"graphicsDeviceType", "Software"},
                              {"commonQualityLevel", 6}};
    EXPECT_EQ(superProperties, expected);
    EXPECT_EQ(analytics.tracked.at(0).superProperties, expected);

    ClientConfig::Instance->selectSeverType = 99;
    SendLogCodeToServer(ServerLogCode::Launch);
    EXPECT_EQ(Properties(analytics.superProperties.begin(), analytics.superProperties.begin() + 2),
              (Properties{{"app_id", ""}, {"channel", ""}}));
}

TEST_F(TelemetryTest, PresetPropertiesComeAsText) {
    EXPECT_EQ(GetShuShuPresetProperty("os"), "Test OS");
    EXPECT_EQ(GetShuShuPresetProperty("screen_width"), "2400");
    EXPECT_EQ(GetShuShuPresetProperty("unknown"), "");
}

}  // namespace
