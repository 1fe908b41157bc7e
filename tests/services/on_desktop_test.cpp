// The services over the real desktop backends.
#include <cstdlib>

#include "launch/base/client_config.h"
#include "platform/ui/picture.h"
#include "services/device_getters.h"
#include "services/native_utils.h"
#include "services/sdk_util.h"
#include "services/telemetry.h"
#include "support/desktop_services_fixture.h"

using namespace Patch;
using namespace Platform;
using NativeUtils::CallFunction;
using testing::AllOf;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

struct OnDesktopTest : Testing::DesktopServicesTest {
    // The "loading" event is logged before SDKUtil::Init and must still come first in the
    // analytics journal. The Advance, Update and Step at the end let the work that Init started
    // run before a test reads the journals.
    void Launch() {
        ClientConfig::Instance.emplace();
        PatchUtil::DealShuShuLog("loading", "GetCuid");
        SDKUtil::Init();
        NativeUtils::BuglyConfig();
        Advance(1);
        SDKUtil::Update();
        Step();
    }

    /// Does what a game would, and gives the answers by name.
    std::map<std::string, bool> AskForEverything() {
        std::map<std::string, bool> answers;
        const auto note = [&](const char* name) {
            // The callbacks write to a map that is local to AskForEverything, so whatever is to
            // answer has to do so by the last Advance. The name is copied, because each callback
            // outlives the call of note. A callback that is not called leaves no entry, which
            // differs from an entry of false.
            return BoolCallback([&, name](bool yes) { answers[name] = yes; });
        };
        CallFunction("AdMobInit");
        CallFunction("FMsgSubscribeAsync", "news", note("subscribed"));
        CallFunction("FMsgGetTokenAsync", note("token"));
        CallFunction("OpenInAppReview",
                     ReviewCallback([&](bool yes, const auto&) { answers["review"] = yes; }));
        // The pauses keep the stages in order: consent and the start of the ads come before the
        // load, and the load before the show.
        Advance(1);
        CallFunction("AdMobPreloadAdWithCallback", "unit", note("loaded"));
        Advance(3);
        CallFunction("AdMobShowAd", "unit", note("opened"), note("rewarded"));
        Advance(1);
        return answers;
    }
};

TEST_F(OnDesktopTest, ALaunchIsWrittenToTheJournals) {
    Launch();
    SDKUtil::AFLogEventC({{"funcName", "af_update"}});
    NativeUtils::TrackEvent(R"({"funcName": "level_up", "level": 3})");
    NativeUtils::trackPurchaseEvent("o1", 1.5, "EUR", std::nullopt);
    SDKAndroid::LoginSDKCall("logout", "{}");

    EXPECT_THAT(Journal("analytics", "/event"),
                ElementsAre("loading", "app_install", "app_start", "device_active"));
    // A journal line that lacks the requested field reads as "". Here the first line holds the
    // customer id and the second the event, so the two queries complement each other.
    EXPECT_THAT(Journal("attribution", "/customerUserId"), ElementsAre(SDKUtil::GetShuShuDistinctId(), ""));
    EXPECT_THAT(Journal("attribution", "/event"), ElementsAre("", "af_update"));
    EXPECT_THAT(Journal("crash", "/value"),
                ElementsAre("", HasSubstr("Test CPU"), SDKUtil::GetDeviceIDByShuShu()));
    EXPECT_THAT(Journal("social", "/call"), ElementsAre("activateApp"));
    EXPECT_THAT(Journal("login", "/call"), ElementsAre("trackEvent", "trackPurchaseEvent", "logout"));
    // The level was sent as a number and is journaled as text. The purchase and the logout have no
    // such value.
    EXPECT_THAT(Journal("login", "/values/level"), ElementsAre("3", "", ""));
}

TEST_F(OnDesktopTest, AFolderThatCannotBeWrittenCostsOneWarning) {
    // A plain file takes the place of the folder the services need, so the folder cannot be
    // created. Several journals would be written during a launch, yet one warning is allowed.
    Testing::WriteFile(dataFolder / "services", "in the way");
    NextRun(R"({"push": {"token": "t"}})");
    Launch();
    EXPECT_EQ(log.Lines(Log::Level::Warning).size(), 1);
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
    // With nowhere to keep an id, the constant stands in for it.
    EXPECT_EQ(SDKUtil::GetDeviceIDByShuShu(), SDKUtil::ShuShuDeviceId);
}

TEST_F(OnDesktopTest, NothingIsGivenThatTheSettingsDoNotGive) {
    Launch();
    // Five entries and not six: an ad that did not open never calls the "rewarded" callback.
    EXPECT_THAT(AskForEverything(), AllOf(testing::SizeIs(5), Each(testing::Pair(testing::_, false))));
    EXPECT_EQ(std::any_cast<std::string>(CallFunction("GetMessagingToken")), "");
    EXPECT_FALSE(log.Contains("InitializeGoogleMobileAds"));
}

TEST_F(OnDesktopTest, TheSettingsCanGiveEverything) {
    NextRun(R"({"push": {"token": "secret-token"}, "ads": {"outcome": "rewarded"},
                "consent": {"outcome": "granted"}, "review": {"outcome": "launched"}})");
    Launch();
    EXPECT_EQ(std::any_cast<std::string>(CallFunction("GetMessagingToken")), "secret-token");
    // The sixth entry is "rewarded", which arrives because the ad was loaded, opened and watched
    // to its reward.
    EXPECT_THAT(AskForEverything(), AllOf(testing::SizeIs(6), Each(testing::Pair(testing::_, true))));
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
    // The token has to reach the caller above but must not appear in the log.
    EXPECT_FALSE(log.Contains("secret-token"));
}

TEST_F(OnDesktopTest, TheOtherAdOutcomesGiveNoReward) {
    for (const std::string outcome : {"skipped", "showFails", "noFill"}) {
        NextRun(R"({"consent": {"outcome": "notRequired"}, "ads": {"outcome": ")" + outcome + R"("}})");
        // A skipped ad loads and opens, one whose show fails only loads, and noFill does neither.
        auto answers = AskForEverything();
        EXPECT_EQ(answers.at("loaded"), outcome != "noFill");
        EXPECT_EQ(answers.at("opened"), outcome == "skipped");
        // The subscript inserts false if the callback never came, so silence and a refusal both
        // count as no reward. The lookups with at() would throw on a missing answer, so those
        // callbacks must have been called.
        EXPECT_FALSE(answers["rewarded"]);
    }
}

TEST_F(OnDesktopTest, TheAdapterAnswersFromTheMachine) {
    Testing::WriteFile(appFolder / "applications/org.example.Editor.desktop", "");
    // The variable is a list separated by colons, and its first folder does not exist, so the
    // search must go on past it.
    setenv("XDG_DATA_DIRS", ("/missing:" + appFolder.Path().string()).c_str(), 1);
    EXPECT_TRUE(PatchUtil::JudgeHaveApp("org.example.Editor"));
    // The whole id has to match: "org.example" is only the beginning of the installed one.
    EXPECT_FALSE(PatchUtil::JudgeHaveApp("org.example"));

    EXPECT_EQ(SDKAndroid::GetVersionName(), "1.0.0");
    // 8 shifted left by 30 is 8589934592 bytes, or 8 GiB. The 64-bit type is needed because that
    // does not fit into 32 bits.
    EXPECT_EQ(SDKAndroid::GetDeviceTotalMemory(), std::int64_t{8} << 30);
    EXPECT_EQ(ParseJson(PatchUtil::GetClientDeviceInfo()).at("os"), "Test OS");
    EXPECT_NO_THROW(SDKAndroid::IsWifiOpen());

    const std::string id = PatchUtil::GetDeviceID();
    // A new run must find the id that the previous one stored, not make up another.
    NextRun();
    EXPECT_THAT(PatchUtil::GetDeviceID(), AllOf(testing::SizeIs(32), testing::Eq(id)));
}

TEST_F(OnDesktopTest, APhotoStaysInTheDataFolderWhateverThatIsCalled) {
    // The folder name begins with "Android", the word from which the shared storage is found on a
    // phone. Cutting the path there would put the photo in dataFolder/DCIM, outside the folder
    // chosen here.
    const auto folder = dataFolder / "AndroidProjects/data";
    Restart([&](EngineOptions& options) { options.dataFolder = folder; });
    // The restart replaces the engine, so the desktop services have to be provided again.
    ProvideDesktopServices();

    const Picture picture(4, 4, {1, 2, 3, 255});
    NativeUtils::SavePhotosAlbum(picture, "shot.png");
    EXPECT_EQ(Picture::DecodePng(ReadFileBytes(folder / "DCIM/Camera/shot.png")), picture);
}

}  // namespace
