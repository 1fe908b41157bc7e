// From the memory check to the choice between no update, a new application and a hot update.

#include "launch/base/launch_host.h"
#include "launch/flow/app_launch_manager.h"
#include "launch/update/patch_update_mgr.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/engine/device_facts.h"
#include "platform/engine/time.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch {
namespace {

constexpr int minimumMemoryMb = 2560;
constexpr double versionRetrySeconds = 2;

}  // namespace

Routine AppLaunchManager::_Init() {
    PatchUpdateMgr::Instance()->InitUpdate();
    PatchUIManager::Instance()->AddLaunchWnd(patchDataObj);
    Data().setPatchStep(PatchStep::Start);
    if (!CheckMemory()) {
        Data().setPatchStep(PatchStep::LowMem);
        co_return;
    }

    // The domain information is awaited before BeginUpdateStep, because the version check comes
    // after it. Low memory has already ended the routine above, so neither request is made then.
    Data().setPatchStep(PatchStep::InitDomainInfo);
    co_await PatchUpdateMgr::Instance()->InitDomainInfo(patchDataObj);
    Data().StartLoadPlatform();
    BeginUpdateStep();
}

bool AppLaunchManager::CheckMemory() {
    if (GetDeviceFacts().systemMemoryMb >= minimumMemoryMb) return true;
    PatchUIManager::Instance()->AddLowMemWnd();
    PatchUtil::SendLogCodeToServer(ServerLogCode::Launch, "memory_low");
    return false;
}

// Also the way back in after a ParseVersionFile error, when PlayerClickOK calls it.
// FetchOnlineVersion is not called here.
void AppLaunchManager::BeginUpdateStep() {
    Data().setCurrentStep(UpdateSteps::FetchOnlineVersion);
    Data().setPatchStep(PatchStep::FetchOnlineVersion);
    LaunchHost::Get().SetStepName(ToString(Data().currentStep()));
    Data().ResetUpdateStep();
}

// The outcome arrives through OnOnlineVersion, not through the return value, which is false on
// every call.
bool AppLaunchManager::FetchOnlineVersion() {
    PatchUtil::SendLogCodeToServer(ServerLogCode::StartFetchOnlineVersion, "");
    // Nothing waits here: the retry is stored with its due time, so one scheduled at game time 10
    // is due at 12.
    const auto scheduleRetry = [this](int triesLeft, std::function<void()> retry) {
        Log::Info("【热更新】版本拉取，还剩{}次", triesLeft);
        delayAction = DelayActionData{GetTime().GameTime() + versionRetrySeconds, std::move(retry)};
    };
    PatchUpdateMgr::Instance()->FetchOnlineVersion([this](bool succeeded) { OnOnlineVersion(succeeded); },
                                                   PatchUpdateMgr::TRYTIMES, scheduleRetry);
    return false;
}

void AppLaunchManager::OnOnlineVersion(bool succeeded) {
    if (!patchDataObj || m_handedOver) return;  // asked by the game code, which reads the answer itself
    if (succeeded) {
        ChooseRoad();
    } else {
        WhenUpdateDownloadError(ErrorType::FetchOnlineVersion);
    }
}

// Needs a successful answer, as value() would throw without one. An empty resource address leads
// to NoUpdate, a newer online version to the whole-package update, and anything else to a hot
// update.
void AppLaunchManager::ChooseRoad() {
    PatchDataObj& data = Data();
    const OnlineBigVersion online = PatchUpdateMgr::Instance()->ParseVersionResponse().value().data;
    data.onlineBigVersion = online.client_version_code;
    Log::Info("【热更新】平台大版本号：{}", data.onlineBigVersion);
    data.onlineBigString = PatchUpdateMgr::NumberToVersion(data.onlineBigVersion);
    data.localBigVersion = PatchUpdateMgr::GetBigVersion();
    Log::Info("【热更新】本地大版本号：{}", data.localBigVersion);
    PatchUtil::SendLogCodeToServer(ServerLogCode::FetchOnlineVersionSuccess, data.DescribeVersions());

    if (online.IsResourceEmpty()) {
        Log::Info("【热更新】因热更新地址为空，直接跳过热更新");
        data.hotfixUrl.clear();  // an answer before a retry may have named one
        data.NoUpdate();
        return;
    }

    data.hotfixUrl = online.GetResourcesFileUrl();
    // Both versions are split before comparing, since as plain text "1.10" sorts below "1.9".
    // Equal versions, an older online one or an online number of 0 all take the hot update.
    const bool newerOnline =
        data.onlineBigVersion > 0 && SplitVersion(data.onlineBigString) > SplitVersion(data.localBigVersion);
    if (!newerOnline) {
        data.StartDownload();
        data.setUpdateStatus(PatchDataObj::hotUpdateRoad);
        return;
    }

    Log::Info("【热更新】需要整包更新");
    PatchUtil::SendLogCodeToServer(ServerLogCode::NeedBigVersionUpdate, data.DescribeVersions());
    // Only 1 forces the update; other values merely offer it. These fields are filled in before
    // setUpdateStatus, because that change leads OnEntityObjChangeHandler to show the update
    // window.
    data.forceUpdate = online.force_update == 1;
    data.updateNoticeUrl = online.notice_url;
    data.updateNoticeReach = PatchUpdateMgr::Instance()->VersionAnswerSpace();
    data.updateNoticeTittle = online.notice_title;
    data.fullPackageUrl = online.fullPackageUrl;
    data.setUpdateStatus(data.forceUpdate ? PatchDataObj::wholePackageForced
                                          : PatchDataObj::wholePackageOffered);
}

// Setting the error leads OnPatchErrorType to mark the failure and show the window. The step then
// becomes None, and PlayerClickOK puts FetchOnlineVersion back when the player retries.
void AppLaunchManager::WhenUpdateDownloadError(ErrorType errorType) {
    Data().setPatchErrorType(errorType);
    Data().setCurrentStep(UpdateSteps::None);
    Data().ResetUpdateStep();
}

}  // namespace Patch
