// Crash reporting and the login SDK's events. The commands are in native_utils_commands.cpp, and photos in
// native_utils_photos.cpp.
#include "services/native_utils.h"

#include "launch/base/signing.h"
#include "platform/core/log.h"
#include "platform/device/crash_reporter.h"
#include "platform/device/java_bridge.h"
#include "platform/device/java_classes.h"
#include "platform/engine/services.h"
#include "services/bugly_initialization.h"
#include "services/device_getters.h"
#include "services/event_json.h"
#include "services/sdk_util.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch::NativeUtils {
namespace {

// An event split into its name and its other members. `name` stays empty when the JSON has no
// "funcName".
struct GameEvent {
    std::string name;
    TextPairs values;
};

GameEvent ReadGameEvent(const std::string& eventJson) {
    Log::Info("SDKLogEvent jsonData1");
    const auto members = ParseEventJson(eventJson);
    Log::Info("SDKLogEvent jsonData2");
    // Blank or null text becomes an event without a name or values.
    if (!members) return {};

    Log::Info("SDKLogEvent jsonData3");
    Log::Info("SDKLogEvent jsonData4");
    GameEvent event;
    // For example, {"funcName": "level_up", "level": "3"} gives the name "level_up" and the single
    // value level = "3". The name is taken out, so it does not appear in the bundle as well.
    for (const auto& [key, value] : *members) {
        if (key == eventNameKey) {
            event.name = value;
        } else {
            event.values.emplace_back(key, value);
        }
    }
    return event;
}

JavaRef LoginSdk() {
    return GetServices().Get<JavaBridge>().InstanceOf(JavaClass::loginSdk);
}

JavaValue ToBundle(const TextPairs& values) {
    const JavaRef bundle = GetServices().Get<JavaBridge>().New(JavaClass::bundle);
    // Every value goes in as a string, even one that was a number in the JSON.
    for (const auto& [key, value] : values) bundle->Invoke("putString", {key, value});
    return bundle;
}

void SendGameEvent(const std::string& eventJson) {
    const GameEvent event = ReadGameEvent(eventJson);
    Log::Info("SDKLogEvent TrackEvent:{}", event.name);
    const JavaRef sdk = LoginSdk();
    Log::Info("TrackEvent99");
    Log::Info("TrackEvent99c9");

    // Tested first, because an event with a currency also has values and would otherwise go out as
    // a plain event in the last branch.
    if (FindValue(event.values, "currencyCode")) {
        Log::Info("TrackEvent99cdd9:");
        // The SDK gets the whole JSON text here, "funcName" included, and not a bundle of the
        // split values.
        sdk->Invoke("trackPurchaseEvent", {eventJson, JavaNull()});
    } else if (event.values.empty()) {
        Log::Info("TrackEventss99");
        // Without values no bundle is made; a Java null takes its place.
        sdk->Invoke("trackEvent", {event.name, JavaNull()});
    } else {
        const JavaValue bundle = ToBundle(event.values);
        Log::Info("TrackEsssvent99");
        sdk->Invoke("trackEvent", {event.name, bundle});
    }
}

}  // namespace

void BuglyConfig() {
    auto& reporter = GetServices().Get<CrashReporter>();
    reporter.Start(BuglyInitialization::AndroidBuglyID());
    reporter.AddSceneData("DeviceDetail", PatchUtil::GetDeviceDetail());

    // The id that the game set wins, and `SDKUtil::ShuShuDeviceId` is used only when that one is
    // empty. The choice is made once, here: a later change to either id is not passed on to the
    // reporter.
    const std::string setByGame = PatchUtil::GetDeviceIDByShuShu();
    const std::string& deviceId = setByGame.empty() ? SDKUtil::ShuShuDeviceId : setByGame;
    reporter.AddSceneData("device_id", PatchUtil::UrlEncode(deviceId, true));
}

void TrackEvent(const std::string& eventJson) {
    Log::Info("SDKLogEventTrackEventaa:");
    // Text such as [1] makes `ParseEventJson` throw. The guard ends that here, and nothing is
    // sent.
    Log::Guard("TrackEvent", [&] { SendGameEvent(eventJson); });
}

void trackPurchaseEvent(const std::string& orderId, double purchaseAmount, const std::string& currency,
                        const std::optional<TextPairs>& parameters) {
    Log::Info("trackPurchaseEvent88i");
    const JavaRef sdk = LoginSdk();
    Log::Info("trackPurchaseEvent99i");
    Log::Info("trackPurchaseEvent999i");
    // Absent parameters become a Java null, while a list that is present but empty still becomes
    // an empty bundle.
    const JavaValue bundle = parameters ? ToBundle(*parameters) : JavaNull();
    // The same Java method name as in `SendGameEvent`, but with four arguments instead of the JSON
    // text and a null.
    sdk->Invoke("trackPurchaseEvent", {orderId, purchaseAmount, currency, bundle});
}

void NativeFacebookSharePhoto(const std::string& /*filePath*/) {
    Log::Info("_NativeFacebookShare88");
}

void initDorAdiSDK(const std::string& /*eventJson*/) {
    Log::Info("_initDorAdiSDK8");
}

}  // namespace Patch::NativeUtils
