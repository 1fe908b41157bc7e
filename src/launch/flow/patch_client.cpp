/*
 * Sets up what the launch needs early on and then holds settings for the game. Awake claims the
 * single instance, publishes RunningLaunch and goes through Init to the user-id request; StartGame
 * follows once that id is known. Update drives what remains: it runs the results queued by the
 * HTTP callbacks and repeats the request when its retry time has passed. The quality level and the
 * camera stack can also be reached by the lower layers, through RunningLaunch.
 */
#include "launch/flow/patch_client.h"

#include <algorithm>

#include "launch/base/client_config.h"
#include "launch/base/game_const.h"
#include "launch/base/network_clock.h"
#include "launch/base/prefs_util.h"
#include "launch/flow/running_launch.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/quality.h"
#include "platform/engine/screen.h"
#include "platform/engine/template_fields.h"
#include "platform/engine/time.h"
#include "platform/net/http_client.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<PatchClient>("PatchClient");

// Maps the stored setting to an engine level index: "High" becomes OrviSceneHigh, which is 6 when
// counted from OrviHigh at 0.
constexpr std::pair<std::string_view, EnumGameQuality> qualityNames[] = {
    {"Fast", EnumGameQuality::OrviSceneLowest},     {"Smooth", EnumGameQuality::OrviSceneLow},
    {"Balanced", EnumGameQuality::OrviSceneMiddle}, {"High", EnumGameQuality::OrviSceneHigh},
    {"Ultra", EnumGameQuality::OrviSceneUltra},
};

// Inactive cameras keep their texture, but their children are still visited.
void ClearTargetTextures(const SceneObject& object) {
    if (const auto camera = object.GetComponent<Camera>(); camera && camera->IsActiveAndEnabled()) {
        Log::Info("FindObjectOfType camera name={}", object.name);
        camera->targetTexture.reset();
    }
    for (const auto& child : object.Children()) ClearTargetTextures(*child);
}

}  // namespace

void PatchClient::Bind(TemplateFields& fields) {
    fields.Read("cameraRoot", cameraRoot);
}

// A second component disables and destroys itself, leaving the first in charge. s_instance is set
// before the rest, as RunningLaunch answers through it.
void PatchClient::Awake() {
    if (s_instance) {
        SetEnabled(false);
        Destroy();
        return;
    }
    s_instance = this;
    GetServices().Provide<LaunchHost>(std::make_shared<RunningLaunch>());
    StoreDefaultLanguage();
    Init();
}

void PatchClient::StoreDefaultLanguage() {
    if (PrefsUtil::GetString(GameConst::languageKey).empty())
        PrefsUtil::SetString(GameConst::languageKey, "EN");
}

// TryGetCuid comes last because a stored id makes StartGame run inside this very call, and because
// the request takes m_uiManager along to show its failures.
void PatchClient::Init() {
    GetScreen().autoRotation = true;
    GetScreen().autorotateToPortrait = false;
    m_uiManager = PatchUIManager::Instance();
    m_uiManager->SetScreenDesignDirection(SCREENDIR::LANDSCAPE);
    ClientConfig::Init();
    PatchUtil::GetNetworkTimestampSync();
    PatchUtil::DealShuShuLog("loading", "GetCuid", {}, "");
    TryGetCuid();
}

void PatchClient::StartGame() {
    Owner().KeepAcrossScenes();
    GetApplication().quitting.Add([] { applicationIsQuitting = true; });
    GetApplication().targetFrameRate = GameConst::NormalFrameRate;
    GetHttpClient().SetConnectionsPerHost(200);

    Screen& screen = GetScreen();
    screen.sleepTimeout = Screen::neverSleep;
    Log::Info("Screen.dpi={}", screen.dpi);
    Log::Info("Screen.resolution={} {}", screen.width, screen.height);

    m_gamePlayMode = GamePlayMode::StoryHome;
    GetQuality().autoSimulatePhysics = true;
    GetQuality().autoSyncTransforms = true;
    GetQuality().shaderMaximumLod = 300;
    ChooseQualityLevel();
    PatchUtil::SendLogCodeToServer(ServerLogCode::Launch, "");
}

// Without a stored key "High" is used. A stored name outside the table matches nothing, so the
// common level stays as it was, initially OrviSceneLow.
void PatchClient::ChooseQualityLevel() {
    const std::string stored =
        PrefsUtil::HasKey(GameConst::qualityKey) ? PrefsUtil::GetString(GameConst::qualityKey) : "High";
    for (const auto& [name, level] : qualityNames) {
        if (name == stored) SetCommonQualityLevel(level);
    }
    RefreshQualityLevel();
}

// Default stands for the common level. An index the engine lacks changes nothing: with 6 levels, 0
// to 5 apply and OrviSceneHigh at 6 is ignored.
void PatchClient::ChangeQualityLevel(EnumGameQuality level) const {
    const int index = level == EnumGameQuality::Default ? commonQualityLevel : static_cast<int>(level);
    if (index >= 0 && index < GetQuality().levelCount) GetQuality().level = index;
}

void PatchClient::Update() {
    _executionQueue.Drain();
    PatchUtil::UpdateSetNetworkTime();
    if (nextGetCuidTime > 0 && GetTime().GameTime() > nextGetCuidTime) TryGetCuid();
}

void PatchClient::OnApplicationFocus(bool focused) {
    PatchUtil::SendLogCodeToServer(
        focused ? ServerLogCode::OnApplicationFocusBack : ServerLogCode::OnApplicationLostFocus,
        currentStepName);
    Log::Info("{}", focused ? "回到游戏" : "切入后台");
}

void PatchClient::PushCameraStack(Camera& camera) {
    if (!cameraRoot) return;  // the camera is then drawn on its own, over the others
    auto& stack = cameraRoot->cameraStack;
    // Empty handles are removed first, because the sort below reads the depth through every entry.
    std::erase(stack, Handle<Camera>());
    if (std::ranges::count(stack, Handle(&camera)) == 0) stack.emplace_back(&camera);
    // Stable, so cameras of equal depth keep their present order.
    std::ranges::stable_sort(stack, {}, [](const Handle<Camera>& entry) { return entry->depth; });
}

void PatchClient::ClearCameraRenderTexture() {
    ClearTargetTextures(Owner());
}

void PatchClient::AddAsynEventId(std::int32_t id) {
    if (id != 0) m_vAsynEventId.insert(id);
}

Routine PatchClient::DelayOneSecond(std::function<void()> action) {
    co_await WaitSeconds(1);
    if (action) action();
}

}  // namespace Patch
