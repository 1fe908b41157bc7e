// The start of the services. The calls to attribution are in sdk_util_attribution.cpp.
#include "services/sdk_util.h"

#include "extend/app_utils.h"
#include "launch/base/client_config.h"
#include "launch/base/game_const.h"
#include "launch/base/prefs_util.h"
#include "launch/base/screen_shape.h"
#include "platform/core/log.h"
#include "platform/device/analytics.h"
#include "platform/device/service_settings.h"
#include "platform/device/social.h"
#include "platform/engine/scene.h"
#include "platform/engine/services.h"
#include "platform/engine/time.h"
#include "services/apps_flyer_object_script.h"
#include "services/firebase_sdk_util.h"
#include "services/super_properties.h"

using namespace Platform;

namespace Patch::SDKUtil {
namespace {

constexpr double socialDelaySeconds = 1;

struct StartState {
    bool init = false;
    double initTime = 0;
    bool fbInit = false;
};

StartState& State() {
    return GetServices().GetOrCreate<StartState>();
}

void OnSocialInitialized() {
    auto& social = GetServices().Get<Social>();
    if (!social.IsInitialized()) {
        Log::Info("Failed to Initialize the Facebook SDK");
        return;
    }
    social.ActivateApp();
    Log::Info("Init Ok, AppId: {}", social.AppId());
}

}  // namespace

const std::string& ShuShuAppIdDebug() {
    return GetServiceKeys().analyticsDebugProjectId;
}

const std::string& ShuShuAppId() {
    return GetServiceKeys().analyticsProjectId;
}

const std::string& AppsFlyerDevKey() {
    return GetServiceKeys().attributionDeveloperKey;
}

const std::string& AppsFlyerAppId() {
    return GetServiceKeys().attributionAppId;
}

void Init() {
    InitShuShuSDK();
    AppUtils::GetGlobalHost().Owner().AddComponent<AppsFlyerObjectScript>();
    FirebaseSDKUtil::InitFirebase();
    PrefsUtil::SetInt(GameConst::sdkInitFinish, 1);
    State().init = true;
    State().initTime = GetTime().GameTime();
}

void Update() {
    if (State().init) InitFBSDK();
}

void InitOnUpdate() {
    Update();
}

void InitShuShuSDK() {
    const ClientConfig::ServerInfo* const server = FindCurrentServer();
    const int mode = server ? server->disableLog : 1;
    Log::Info("InitShuShuSDK disableLog={}", mode);

    SceneObject& host = GetScene().Create("ThinkingAnalytics");
    host.KeepAcrossScenes();

    const bool debug = mode == 1;
    Log::Info("InitShuShuSDK {}", debug ? "_DEBUG_MODE_" : "_RELEASE_MODE_");
    auto& analytics = GetServices().Get<Analytics>();
    analytics.Start(host, debug ? ShuShuAppIdDebug() : ShuShuAppId(), GetServiceKeys().analyticsServerUrl);
    analytics.EnableAutoEvents(Analytics::AppStart | Analytics::AppEnd | Analytics::AppInstall);

    Properties superProperties;
    ShuShuSetSuperProperties(superProperties);
    analytics.TrackFirstTime("device_active");
    ShuShuDeviceId = analytics.DeviceId();
    analytics.SetLogging(enableShuShouLog);
}

void InitFBSDK() {
    StartState& state = State();
    if (state.fbInit || GetTime().GameTime() < state.initTime + socialDelaySeconds) return;
    state.fbInit = true;
    Log::Guard("InitFBSDK", [] { GetServices().Get<Social>().Initialize(OnSocialInitialized); });
}

void ShuShuSetSuperProperties(Properties& superProperties) {
    if (!ClientConfig::Instance) return;
    AddSuperProperties(superProperties, OperatingSystemProperty::LeftOut);
    GetServices().Get<Analytics>().SetSuperProperties(superProperties);
}

std::string GetShuShuDistinctId() {
    return GetServices().Get<Analytics>().DistinctId();
}

void SetDeviceIDByShuShu(const std::string& deviceId) {
    ShuShuDeviceId = deviceId;
}

std::string GetDeviceIDByShuShu() {
    return GetServices().Get<Analytics>().DeviceId();
}

bool IsPad() {
    return IsTabletScreen();
}

}  // namespace Patch::SDKUtil
