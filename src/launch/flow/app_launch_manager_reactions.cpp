// What each change of the launch data leads to, and what the player's confirmation means.

#include "launch/base/language.h"
#include "launch/flow/app_launch_manager.h"
#include "launch/update/patch_update_mgr.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/engine/application.h"

using namespace Platform;

namespace Patch {
namespace {

// There is no window to say it in, and without one the player could neither retry nor leave.
void QuitAsDamaged() {
    Log::Error("{}: {} [{}]", Language::GetStr("system_notify_title"),
               Language::GetStr("system_notify_cache_error"), Language::GetStr("system_notify_btn_ok"));
    GetApplication().Quit(1);
}

}  // namespace

void AppLaunchManager::OnEntityObjChangeHandler(std::string_view propertyName) {
    if (propertyName == "patchState") {
        OnPatchState(Data().patchState());
    } else if (propertyName == "confirmAction") {
        PlayerClickOK();
    } else if (propertyName == "cancelAction") {
        GetApplication().Quit();
    } else if (propertyName == "patchErrorType") {
        OnPatchErrorType();
    } else if (propertyName == "updateStatus" && Data().IsWholePackageUpdate()) {
        ShowHotUpdateUI();
    }
}

void AppLaunchManager::OnPatchState(PatchState state) {
    switch (state) {
        case PatchState::StartDownload:
            return StartPass(_TryPatch());
        case PatchState::NoUpdate:
            return StartPass(_NoUpdate());
        case PatchState::DownloadNotice:
            return OnTriggerStartDownload();
        case PatchState::PatchDone:
            return OnPatchDone();
        default:
            return;
    }
}

void AppLaunchManager::OnPatchErrorType() {
    if (Data().patchErrorType() == ErrorType::None) return;
    Data().PatchError();
    ShowHotUpdateUI();
}

void AppLaunchManager::ShowHotUpdateUI() {
    Data().setProgressDoingText(Language::GetStr("hotupdate_load_tips1"));
    if (PatchUIManager::Instance()->AddUpdateWnd(patchDataObj)) return;

    Log::Error("本地文件损坏，清空后重启");
    if (assetResMgr) {
        assetResMgr->ClearAllCacheFilesAsync(&QuitAsDamaged);
    } else if (Data().patchErrorType() !=
               ErrorType::FetchDomainError) {  // that step needs no window to go on
        QuitAsDamaged();
    }
}

void AppLaunchManager::PlayerClickOK() {
    PatchDataObj& data = Data();
    const ErrorType error = data.patchErrorType();
    if (error == ErrorType::FetchDomainError) {
        // The domain step must not be skipped, as the version check comes after it; it only stops pausing.
        if (const auto service = PatchUpdateMgr::Instance()) service->AskDomainAgain();
        return;
    }
    const bool atDownloadNotice = error == ErrorType::None && data.patchState() == PatchState::DownloadNotice;
    const bool retriable = IsFailure(error);
    if (!atDownloadNotice && !retriable) return;
    if (m_passRunning) {
        m_confirmationHeld = true;
        return;
    }
    if (atDownloadNotice) return Download();

    PatchUIManager::Instance()->HideUpdateWnd();
    if (error == ErrorType::ParseVersionFile) {
        Log::Info("PatchErrorType.PlatfromInfoError try again");
        data.StartLoadPlatform();
        BeginUpdateStep();
        data.setPatchErrorType(ErrorType::Retry);
    } else if (error == ErrorType::FetchOnlineVersion) {
        // Back in the step, marked as entered, so that the step check does not ask a second time.
        data.setCurrentStep(UpdateSteps::FetchOnlineVersion);
        data.EnterUpdateStep(UpdateSteps::FetchOnlineVersion);
        FetchOnlineVersion();
        data.setPatchErrorType(ErrorType::Retry);
    } else {
        RestartDownload();
    }
}

void AppLaunchManager::RestartDownload() {
    if (Data().hotfixUrl.empty()) {
        Data().setPatchErrorType(ErrorType::Retry);
        Data().NoUpdate();
    } else {
        Data().RestartDownload();
    }
    PatchUIManager::Instance()->ShowUpdateWnd();
}

}  // namespace Patch
