// The launch controller: it observes the launch data and decides what happens next, from the memory check
// to the hand-over. docs/architecture.md has the map of its states. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "extend/asset_res_mgr.h"
#include "launch/base/launch_times.h"
#include "launch/base/singleton.h"
#include "launch/update/patch_data_obj.h"
#include "platform/modules/module.h"

namespace Patch {

class AppLaunchManager final : public Singleton<AppLaunchManager> {
public:
    /// The game's code module. The scripts package holds it as "dll_" followed by this name.
    static constexpr const char* HOT_FIX_DLL = "OrviGame";

    // For the game code.
    static constexpr float LOGO_SHOW_TIME = Patch::LOGO_SHOW_TIME;
    static constexpr float ADVICE_SHOW_TIME = Patch::ADVICE_SHOW_TIME;
    static constexpr float DELAY_WAIT_HOTUPDATE = 0.5F;
    enum class VersionCMPResult { None, DownLoadClient };
    struct FieldDefine {
        static constexpr const char* CHANNEL_ID = "channel_id=";
        static constexpr const char* TOKEN = "token=";
        static constexpr const char* PLATFORM_TYPE = "platform_type=";
        static constexpr const char* MARK_TYPE = "mark_type=";
        static constexpr const char* APP_VERSION = "app_version=";
        static constexpr const char* FLAG = "flag=";
    };

    /// Starts the device services and the launch. `playMode` has no effect.
    void Start(Platform::PlayMode playMode);
    /// Removes the launch and update windows and lets go of the launch data. False if already stopped.
    bool Stop();
    /// Once a frame.
    void Update();

    /// Null before `Start` and after `Stop`.
    std::shared_ptr<PatchDataObj> GetPatchDataObj() const { return patchDataObj; }
    std::string GetDefaultPackageVersion() const;
    std::string GetScriptsPackageVersion() const { return GetDefaultPackageVersion(); }

    /// Asks the version service, and acts on its answer. Always false.
    bool FetchOnlineVersion();

    /// Absent until the packages have been initialised.
    Platform::Handle<AssetRes::AssetResMgr> assetResMgr;

private:
    struct DelayActionData {
        double actTime;
        std::function<void()> action;
    };

    // app_launch_manager.cpp: start, stop and the frame.
    void InitConfig();
    static void InitCameraRoot();
    static void OnInitEngine();
    void OnCloseHotUpdate();
    void UpdatePatchStep();
    void UpdateDelayAction();
    /// Throws once stopped.
    PatchDataObj& Data() const;

    // app_launch_manager_version.cpp: from the memory check to the choice of a road.
    Platform::Routine _Init();
    static bool CheckMemory();
    void BeginUpdateStep();
    void OnOnlineVersion(bool succeeded);
    void ChooseRoad();
    void WhenUpdateDownloadError(ErrorType errorType);

    // app_launch_manager_reactions.cpp: what changes of the launch data, and the player's clicks, lead to.
    void OnEntityObjChangeHandler(std::string_view propertyName);
    void OnPatchState(PatchState state);
    void OnPatchErrorType();
    void ShowHotUpdateUI();
    void PlayerClickOK();
    void RestartDownload();

    // app_launch_manager_packages.cpp: the passes over the packages.
    void StartPass(Platform::Routine pass);
    Platform::Routine RunPass(Platform::Routine pass);
    Platform::Routine PreparePackages();
    Platform::Routine _TryPatch();
    Platform::Routine _NoUpdate();
    void OnTriggerStartDownload();
    void Download();
    void OnDownloadErrorCallback(const std::string& fileName, const std::string& errorInfo);
    void OnDownloadProgressCallback();

    // app_launch_manager_hand_over.cpp: into the game.
    void OnPatchDone();
    void IntoApp();
    void LoadDll();
    void LoadMetadataForAOTAssemblies();
    Platform::Module LoadHotFixAssemblies();

    std::shared_ptr<PatchDataObj> patchDataObj;
    std::optional<DelayActionData> delayAction;
    Platform::Subscription m_subscription;
    /// The server that the packages were initialised for.
    std::string m_packageServer;
    // A pass is one routine over the packages: patching, switching to the built-in files, or downloading.
    // It can report an error or the download notice before it has ended. A confirmation that comes in
    // between is held back until it has, so two passes never run side by side.
    bool m_passRunning = false;
    bool m_confirmationHeld = false;
    /// Until the game closes the launcher, it can send the launch data through `PatchDone` again.
    bool m_handedOver = false;
};

}  // namespace Patch
