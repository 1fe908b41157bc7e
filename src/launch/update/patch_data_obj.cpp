/*
 * Moves the launch record from step to step and sums up its downloads. A step change updates the
 * update step, the progress step derived from it, the host's step name and the step's flag
 * together, while a change of state goes through `Enter`, which also settles the error. Setters
 * notify observers before they return, so the order of the calls decides what a handler sees.
 */
#include "launch/update/patch_data_obj.h"

#include "launch/base/launch_host.h"
#include "platform/core/log.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch {
namespace {

// `Count` is the counter's own return type, so byte totals add up in 64 bits. No downloaders give
// 0.
template <typename Count>
Count Sum(const std::vector<std::shared_ptr<Downloader>>& downloaders, Count (Downloader::*counter)() const) {
    Count sum = 0;
    for (const auto& downloader : downloaders) sum += (*downloader.*counter)();
    return sum;
}

}  // namespace

void PatchDataObj::setPatchStep(PatchStep value) {
    if (SetProperty(_patchStep, value, "patchStep")) Log::Info("UpdateStep step[{}]", ToString(value));
}

std::int64_t PatchDataObj::totalDownloadBytes() const {
    return Sum(downloaders, &Downloader::TotalBytes);
}

std::int64_t PatchDataObj::currentDownloadBytes() const {
    return Sum(downloaders, &Downloader::CurrentBytes);
}

std::int32_t PatchDataObj::totalDownloadCount() const {
    return Sum(downloaders, &Downloader::TotalCount);
}

std::int32_t PatchDataObj::currentDownloadCount() const {
    return Sum(downloaders, &Downloader::CurrentCount);
}

// Without a total the share is 0, which avoids a division by zero. 30 of 120 bytes give 0.25.
float PatchDataObj::DownloadedShare() const {
    const auto total = static_cast<double>(totalDownloadBytes());
    return total > 0 ? static_cast<float>(static_cast<double>(currentDownloadBytes()) / total) : 0;
}

std::string PatchDataObj::DescribeVersions() const {
    return fmt::format("localBigVersion {},onlineBigString{}", localBigVersion, onlineBigString);
}

void PatchDataObj::StartDownload() {
    Log::Info("【热更新】无需整包更新");
    PatchUtil::SendLogCodeToServer(ServerLogCode::CheckHotFixUpdate, DescribeVersions());
    GoNextUpdateStep();
    Enter(ErrorType::None, PatchState::StartDownload);
}

void PatchDataObj::ClearNotice() {
    updateNoticeUrl.clear();
    updateNoticeReach = AddressSpace::Public;
    updateNoticeTittle.clear();
    forceUpdate = false;
}

// From `None`, the update step becomes 1 and the progress step 9 + 1 = 10, both
// `FetchOnlineVersion`. Clearing the flag last lets the new step be entered even if an earlier try
// had entered it.
void PatchDataObj::GoNextUpdateStep() {
    setCurrentStep(static_cast<UpdateSteps>(static_cast<int>(_currentStep) + 1));
    // The progress steps after `NetStart` mirror the update steps.
    setPatchStep(
        static_cast<PatchStep>(static_cast<int>(PatchStep::NetStart) + static_cast<int>(_currentStep)));
    LaunchHost::Get().SetStepName(ToString(_currentStep));
    ReDoUpdateStep(_currentStep);
}

// `UpdateStepsMax` is 5 and there are five flags, so it is ignored here rather than thrown on.
void PatchDataObj::ReDoUpdateStep(UpdateSteps step) {
    const auto index = static_cast<std::size_t>(step);
    if (index < UpdateStepState.size()) UpdateStepState[index] = false;
}

// The error goes first, so a handler of the state change already reads the error that belongs to
// it.
void PatchDataObj::Enter(ErrorType error, PatchState state) {
    setPatchErrorType(error);
    setPatchState(state);
}

}  // namespace Patch
