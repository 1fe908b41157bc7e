/*
 * Checks the calls that cross into Java, and the saving of photos that depends on them.
 * ScriptedJava writes down each invocation as text and returns a prepared result, null or a
 * JavaError, so the tests see the chosen method, its arguments and what becomes of a failure. The
 * photo tests add a scripted permission and real files in the engine's data folder. The last test
 * needs no Java and builds one engine per platform.
 */
#include "platform/ui/picture.h"
#include "scripted_phone.h"
#include "services/native_utils.h"
#include "services/platform_utils.h"
#include "services/sdk_android.h"

using namespace Patch;
using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

// The trailing dot lets a test append the method name and get the start of the line that
// ScriptedJava notes.
const std::string adapter = "com.talven.orviadapter.OrviAdapter.";
const std::string loginSdk = "com.orvi.loginsdk.LoginSDK.";
const std::string storagePermission = "android.permission.WRITE_EXTERNAL_STORAGE";

using NativeBridgeTest = PhoneTest;

TEST_F(NativeBridgeTest, AdapterCallsPassTheActivityFirstAndLetErrorsThrough) {
    // AFSDKCall and IsWifiOpen have no entry and so receive null. The text call turns null into
    // "", but IsWifiOpen throws, as does GetDeviceTotalMemory on a text that is no number.
    java.results = {{"LoginSDKCall", "done"}, {"GetDeviceTotalMemory", "not a number"}};
    EXPECT_EQ(SDKAndroid::LoginSDKCall("login", "{}"), "done");
    EXPECT_EQ(SDKAndroid::AFSDKCall("start", "x"), "");
    EXPECT_THAT(TakeCalls(), ElementsAre(adapter + "LoginSDKCall(activity, login, {})",
                                         adapter + "AFSDKCall(activity, start, x)"));
    EXPECT_THROW(SDKAndroid::GetDeviceTotalMemory(), JavaError);
    EXPECT_THROW(SDKAndroid::IsWifiOpen(), JavaError);

    java.broken = true;
    EXPECT_THROW(SDKAndroid::DownloadInstallApk("https://a.test/game.apk"), JavaError);
    EXPECT_TRUE(log.Contains("DownloadInstallApk apkUrl=https://a.test/game.apk"));
}

TEST_F(NativeBridgeTest, GameEventsTakeTheCallThatFitsThem) {
    const std::string purchase = R"({"funcName": "pay", "currencyCode": "USD"})";
    // The funcName becomes the event name and the other fields go into a Bundle as texts, in the
    // order of the JSON. A currencyCode selects trackPurchaseEvent, which gets the JSON unchanged.
    // Empty input still sends an event with an empty name, while JSON that is cut off sends
    // nothing.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {R"({"level": 3, "funcName": "level_up", "cuid": "user-991"})",
         {"android.os.Bundle.putString(level, 3)", "android.os.Bundle.putString(cuid, user-991)",
          loginSdk + "trackEvent(level_up, android.os.Bundle)"}},
        {purchase, {loginSdk + "trackPurchaseEvent(" + purchase + ", null)"}},
        {"", {loginSdk + "trackEvent(, null)"}},
        {R"({"cuid": "user-991)", {}},
    };
    for (const auto& [json, calls] : cases) {
        // The command returns true even for the broken JSON, so the log is the place where that
        // failure shows.
        EXPECT_TRUE(std::any_cast<bool>(NativeUtils::CallFunction("TrackEvent", json)));
        EXPECT_EQ(TakeCalls(), calls) << json;
    }
    // The one error comes from the broken JSON, and it must not quote the input, which holds a
    // user id.
    EXPECT_EQ(log.Errors().size(), 1);
    EXPECT_FALSE(log.Contains("user-991"));
}

TEST_F(NativeBridgeTest, APurchaseSendsABundleOnlyWithParametersAndMayThrow) {
    NativeUtils::trackPurchaseEvent("o1", 1.5, "EUR", std::nullopt);
    // An empty list is not the same as none: it still produces a Bundle, where nullopt produces
    // null.
    NativeUtils::trackPurchaseEvent("o2", 2.5, "EUR", TextPairs());
    EXPECT_THAT(TakeCalls(), ElementsAre(loginSdk + "trackPurchaseEvent(o1, 1.5, EUR, null)",
                                         loginSdk + "trackPurchaseEvent(o2, 2.5, EUR, android.os.Bundle)"));
    java.broken = true;
    EXPECT_THROW(NativeUtils::trackPurchaseEvent("o3", 1, "EUR", std::nullopt), JavaError);
    // Java is still broken here, but TrackEvent keeps the failure to itself where the purchase
    // lets it through.
    EXPECT_NO_THROW(NativeUtils::TrackEvent("{}"));
}

TEST_F(NativeBridgeTest, APhotoGoesToTheCameraFolderOnceThatIsAllowed) {
    const fs::path file = dataFolder / "DCIM/Camera/shot.png";
    const Picture picture(3, 2, {10, 20, 30, 255});
    // The path contains "Android" twice. The album lies beside the first one, so the photo is
    // expected under dataFolder/DCIM and not deeper in the app's own folder.
    GetApplication().persistentDataPath = dataFolder / "Android/data/Android.game/files";

    NativeUtils::SavePhotosAlbum(picture, "shot.png");
    EXPECT_THAT(TakeCalls(), ElementsAre("permissions.Request " + storagePermission));
    // The scripted answer does not change what is granted, so both are set. Even then the first
    // photo is not saved afterwards: the caller has to ask again.
    permissions.granted = {storagePermission};
    permissions.requests.Answer(Permissions::Answer::Granted);
    Step();
    EXPECT_FALSE(fs::exists(file));

    // A different picture is saved under the same name first, so the comparison below shows that a
    // later save replaces it.
    NativeUtils::SavePhotosAlbum(Picture(50, 50), "shot.png");
    NativeUtils::SavePhotosAlbum(picture, "shot.png");
    EXPECT_EQ(Picture::DecodePng(ReadFileBytes(file)), picture);
    EXPECT_EQ(TakeCalls().back(),
              fmt::format(R"(android.media.MediaScannerConnection.scanFile(activity, ["{}"], null, null))",
                          file.string()));
}

TEST_F(NativeBridgeTest, APhotoIsNeverSavedOutsideTheAlbum) {
    permissions.granted = {storagePermission};
    // This path has no "Android" part from which the shared storage could be found.
    GetApplication().persistentDataPath = "/no/shared/storage";
    EXPECT_THROW(NativeUtils::SavePhotosAlbum(Picture(1, 1), "shot.png"), std::runtime_error);

    GetApplication().persistentDataPath = dataFolder / "Android";
    // The last name needs its explicit length of 3, since a plain literal would end at the null
    // character and leave the valid name "a". An absolute name matters because joining it to a
    // folder path discards the folder.
    for (const std::string& name : {std::string(), std::string(".."), std::string("../up.png"),
                                    (dataFolder / "absolute.png").string(), std::string("a\0b", 3)}) {
        EXPECT_THROW(NativeUtils::SavePhotosAlbum(Picture(1, 1), name), std::invalid_argument) << name;
    }
    // A refused name must not even leave an empty album folder behind.
    EXPECT_TRUE(fs::is_empty(dataFolder.Path()));
    EXPECT_THAT(TakeCalls(), IsEmpty());
}

TEST(PlatformUtilsTest, NumbersThePlatformsItsOwnWay) {
    using enum RuntimePlatform;
    for (const auto& expected : {std::pair{Desktop, 1}, {Android, 2}, {IPhone, 3}, {Web, 4}}) {
        // The platform is an engine option, so each pass builds a new engine.
        const TestEngine engine([&](EngineOptions& options) { options.settings.platform = expected.first; });
        EXPECT_EQ(PlatformUtils::GetPlatform(), expected.second);
    }
}

}  // namespace
