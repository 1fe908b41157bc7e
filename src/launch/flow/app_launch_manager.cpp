/*
 * Starts, drives and stops the launch. `Start` creates the launch data, subscribes to its changes,
 * hands it to the windows and starts `_Init`; from then on `Update` looks at the current step each
 * frame and either asks for the online version or announces that patching is done. `Stop` lets go
 * of the data, and a null `patchDataObj` is how the other methods know that no launch is under
 * way.
 */
#include "launch/flow/app_launch_manager.h"

#include "extend/app_utils.h"
#include "extend/callback_manager.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "services/native_utils.h"
#include "services/sdk_util.h"

using namespace Platform;

namespace Patch {
namespace {

constexpr const char* initEngineKey = "OnInitEngine";
constexpr const char* closeKey = "CloseHotUpdateCallback";

}  // namespace

void AppLaunchManager::Start(PlayMode /*playMode*/) {
    InitConfig();
    InitCameraRoot();
    Log::Info("App Start");

    patchDataObj = std::make_shared<PatchDataObj>();
    patchDataObj->playMode = PlayMode::Host;
    m_handedOver = false;
    // Before any window, so that the controller is the first to hear of every change.
    m_subscription = patchDataObj->NotGCPropertyChanged.Subscribe(
        [this](DataObj&, std::string_view propertyName) { OnEntityObjChangeHandler(propertyName); });
    AssetRes::AssetResMgr::ResBundleMode = true;

    PatchUIManager::Instance()->Init();
    PatchUIManager::Instance()->SetPatchDataObj(patchDataObj);
    AppUtils::GetGlobalHost().StartRoutine(_Init());
}

void AppLaunchManager::InitConfig() {
    GetScreen().sleepTimeout = Screen::neverSleep;
    GetApplication().runInBackground = true;
    // The game is worth starting without analytics or a crash reporter.
    Log::Guard("the start of the device services", &SDKUtil::Init);
    Log::Guard("the start of the crash reporter", &NativeUtils::BuglyConfig);
    CallbackManager::SetCallback(initEngineKey, &OnInitEngine);
    // Captures this controller, so the callback must not outlive it; it removes itself when it is
    // called.
    CallbackManager::SetCallback(closeKey, [this] { OnCloseHotUpdate(); });
}

void AppLaunchManager::InitCameraRoot() {
    if (const auto cameraRoot = GetScene().Find("CameraRoot")) {
        cameraRoot->KeepAcrossScenes();
    } else {
        Log::Error("CameraRoot Cannot Find!!!");
    }
}

bool AppLaunchManager::Stop() {
    // Makes a second call harmless: the windows are disposed of once per launch.
    if (!patchDataObj) return false;
    if (const auto ui = PatchUIManager::Instance()) ui->Dispose();
    m_subscription = {};
    patchDataObj.reset();
    return true;
}

void AppLaunchManager::OnInitEngine() {
    CallbackManager::RemoveCallback(initEngineKey);
}

void AppLaunchManager::OnCloseHotUpdate() {
    CallbackManager::RemoveCallback(closeKey);
    // If the launch was already stopped, the window manager's object is left alone.
    if (!Stop()) return;
    if (const auto ui = PatchUIManager::Instance()) ui->Owner().Destroy();
}

void AppLaunchManager::Update() {
    if (patchDataObj && !patchDataObj->IsOver()) {
        UpdatePatchStep();
        UpdateDelayAction();
    }
    // Outside the check, so the device services are still updated after the launch is over or
    // stopped.
    SDKUtil::Update();
}

void AppLaunchManager::UpdatePatchStep() {
    const auto data = patchDataObj;  // the game may stop the controller from inside `PatchDone`
    const UpdateSteps step = data->currentStep();
    // The step is entered before the request goes out, so that the data already shows it when an
    // answer is handled.
    if (step == UpdateSteps::FetchOnlineVersion && data->CanDoUpdateStep(step)) {
        data->EnterUpdateStep(step);
        FetchOnlineVersion();
    } else if (step == UpdateSteps::UpdateStepsMax) {
        data->PatchDone();
    }
}

void AppLaunchManager::UpdateDelayAction() {
    // There is a single slot, and its action runs in the first frame whose time is strictly past
    // `actTime`.
    if (!delayAction || GetTime().GameTime() <= delayAction->actTime) return;
    // Empties the slot before the call, so an action that schedules another one does not have it
    // wiped out afterwards.
    const auto action = std::exchange(delayAction, std::nullopt)->action;
    if (action) action();
}

std::string AppLaunchManager::GetDefaultPackageVersion() const {
    // Empty until the packages have been initialised.
    return assetResMgr ? assetResMgr->GetDefaultPackageVersion() : "";
}

PatchDataObj& AppLaunchManager::Data() const {
    // Gives callers a reference that they need not check; code that may run after `Stop` has to
    // test `patchDataObj` first.
    if (!patchDataObj) throw std::logic_error("no launch is under way");
    return *patchDataObj;
}

}  // namespace Patch
