// The one record of a launch. The pipeline writes it, the windows observe it, and the player's choices go
// back through it, so no window ever calls the controller. Main thread only.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launch/update/data_obj.h"
#include "launch/update/launch_enums.h"
#include "platform/net/ip_end_point.h"
#include "platform/packages/downloader.h"
#include "platform/packages/package_parameters.h"

namespace Patch {

struct PathCfgData {
    std::string ServerInfoUrl;
    std::string MarkType;
    std::string Flag;
    std::string ChannelId;
};

class PatchDataObj final : public DataObj {
public:
    static constexpr int wholePackageOffered = 1;
    static constexpr int wholePackageForced = 2;
    static constexpr int hotUpdateRoad = 3;

    // Each setter notifies under the name of its getter.
    UpdateSteps currentStep() const { return _currentStep; }
    void setCurrentStep(UpdateSteps value) { SetProperty(_currentStep, value, "currentStep"); }
    /// 0 none, or one of the three constants above.
    int updateStatus() const { return _updateStatus; }
    void setUpdateStatus(int value) { SetProperty(_updateStatus, value, "updateStatus"); }
    PatchStep patchStep() const { return _patchStep; }
    void setPatchStep(PatchStep value);
    /// The progress line for the player.
    const std::string& progressDoingText() const { return _progressDoingText; }
    void setProgressDoingText(std::string value) {
        SetProperty(_progressDoingText, std::move(value), "progressDoingText");
    }
    /// From 0 to 1; -1 when there is none to show.
    float progress() const { return _progress; }
    void setProgress(float value) { SetProperty(_progress, value, "progress"); }
    int hideProgress() const { return _hideProgress; }
    void setHideProgress(int value) { SetProperty(_hideProgress, value, "hideProgress"); }
    int confirmAction() const { return _confirmAction; }
    void setConfirmAction(int value) { SetProperty(_confirmAction, value, "confirmAction"); }
    int cancelAction() const { return _cancelAction; }
    void setCancelAction(int value) { SetProperty(_cancelAction, value, "cancelAction"); }
    PatchState patchState() const { return _patchState; }
    void setPatchState(PatchState value) { SetProperty(_patchState, value, "patchState"); }
    ErrorType patchErrorType() const { return _patchErrorType; }
    void setPatchErrorType(ErrorType value) { SetProperty(_patchErrorType, value, "patchErrorType"); }

    // Sums over `downloaders`.
    std::int64_t totalDownloadBytes() const;
    std::int64_t currentDownloadBytes() const;
    std::int32_t totalDownloadCount() const;
    std::int32_t currentDownloadCount() const;
    /// From 0 to 1; 0 when there is nothing to download.
    float DownloadedShare() const;

    bool IsOver() const { return _patchState == PatchState::PatchDone; }
    bool IsWholePackageUpdate() const {
        return _updateStatus == wholePackageOffered || _updateStatus == wholePackageForced;
    }
    /// Both application versions, as the telemetry reports them.
    std::string DescribeVersions() const;

    // What a confirmation means is for the controller to decide, from the error type.
    void ClickConfirmBtn() { setConfirmAction(_confirmAction + 1); }
    void ClickCancelBtn() { setCancelAction(_cancelAction + 1); }
    void TriggerHideProgress() { setHideProgress(_hideProgress + 1); }

    void StartLoadPlatform() { Enter(ErrorType::None, PatchState::LoadPlatfromInfo); }
    void LoadDomainDene() { setPatchState(PatchState::LoadDomainInfo); }
    /// Takes the hot-update road.
    void StartDownload();
    void RestartDownload() { Enter(ErrorType::Retry, PatchState::StartDownload); }
    void DownloadNotice() { Enter(ErrorType::None, PatchState::DownloadNotice); }
    void Download() { Enter(ErrorType::None, PatchState::Download); }
    void NoUpdate() { setPatchState(PatchState::NoUpdate); }
    void PatchDone() { setPatchState(PatchState::PatchDone); }
    void PatchError() { setPatchState(PatchState::Error); }
    void ClearNotice();

    void GoNextUpdateStep();
    /// These two throw `std::out_of_range` for a step that has no flag.
    void EnterUpdateStep(UpdateSteps step) { UpdateStepState.at(static_cast<std::size_t>(step)) = true; }
    bool CanDoUpdateStep(UpdateSteps step) const {
        return !UpdateStepState.at(static_cast<std::size_t>(step));
    }
    void ReDoUpdateStep(UpdateSteps step);
    void ResetUpdateStep() { UpdateStepState = {}; }
    void ResetUpdateStepState() { ResetUpdateStep(); }

    /// For each update step, whether it has been entered.
    std::array<bool, 5> UpdateStepState{};

    Platform::PlayMode playMode = Platform::PlayMode::EditorSimulation;
    bool initPackage = false;
    /// The package server, ending in "/"; empty when there is no hot update.
    std::string hotfixUrl;
    /// Of the package that was asked last.
    std::string packageVersion;
    /// One for each package, of the current try only.
    std::vector<std::shared_ptr<Platform::Downloader>> downloaders;
    std::string errorFileName;
    std::string errorMsg;

    std::string localBigVersion;
    std::string onlineBigString;
    std::int32_t onlineBigVersion = 0;
    std::string fullPackageUrl;
    bool forceUpdate = false;
    std::string updateNoticeUrl;
    /// Where the notice may come from: what the version service that named it may reach.
    Platform::AddressSpace updateNoticeReach = Platform::AddressSpace::Public;
    std::string updateNoticeTittle;

    // For the game code; the launcher neither reads nor writes these.
    static constexpr const char* SERVER_INFO_URL_KEY = "SERVER_INFO_URL";
    static constexpr const char* MARK_TYPE_KEY = "MARK_TYPE";
    static constexpr const char* FLAG_KEY = "FLAG";
    static constexpr const char* CHANNEL_ID_KEY = "CHANNEL_ID";
    Patch::PathCfgData PathCfgData;
    std::optional<std::map<std::string, std::any>> platformInfo;
    std::int32_t totalExtendDownloadCount = 0;
    std::int64_t totalExtendDownloadBytes = 0;

private:
    void Enter(ErrorType error, PatchState state);

    UpdateSteps _currentStep = UpdateSteps::None;
    int _updateStatus = 0;
    PatchStep _patchStep = PatchStep::None;
    std::string _progressDoingText;
    float _progress = -1;
    int _hideProgress = 0;
    int _confirmAction = 0;
    int _cancelAction = 0;
    PatchState _patchState = PatchState::None;
    ErrorType _patchErrorType = ErrorType::None;
};

inline float ToMegabytes(std::int64_t bytes) {
    return static_cast<float>(bytes) / 1024 / 1024;
}

}  // namespace Patch
