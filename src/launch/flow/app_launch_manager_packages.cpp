// The passes over the packages: patching, falling back on the built-in files, and downloading.

#include "extend/app_utils.h"
#include "launch/base/language.h"
#include "launch/flow/app_launch_manager.h"
#include "launch/update/asset_initialize.h"
#include "platform/core/log.h"
#include "platform/core/text.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch {

void AppLaunchManager::StartPass(Routine pass) {
    if (!m_passRunning) AppUtils::GetGlobalHost().StartRoutine(RunPass(std::move(pass)));
}

Routine AppLaunchManager::RunPass(Routine pass) {
    const auto data = patchDataObj;  // the game may stop the controller before the pass has returned
    m_passRunning = true;
    try {
        co_await pass;
    } catch (...) {
        // Whatever it was, the player gets the error panel rather than a bar that never ends.
        data->errorMsg = Log::Exception("the update", std::current_exception());
        if (!data->IsOver()) data->setPatchErrorType(ErrorType::DownloadFileError);
    }
    m_passRunning = false;
    if (std::exchange(m_confirmationHeld, false) && patchDataObj) PlayerClickOK();
}

Routine AppLaunchManager::PreparePackages() {
    const auto data = patchDataObj;
    PatchUtil::SendLogCodeToServer(ServerLogCode::Launch, "InitPackage");
    data->downloaders.clear();
    data->setPatchErrorType(ErrorType::None);

    // A retry that asked the version service again may have been sent to another server.
    if (std::exchange(m_packageServer, data->hotfixUrl) != data->hotfixUrl) {
        co_await AssetInitialize::RepointPackages(data);
    }
    if (!AssetInitialize::AllPackagesInitialized()) {
        data->setPatchStep(PatchStep::InitPackage);
        co_await AssetInitialize::InitPackage(data);
    }
    if (!assetResMgr) assetResMgr = &AppUtils::GetGlobalHost().Owner().AddComponent<AssetRes::AssetResMgr>();
    data->initPackage = true;
}

Routine AppLaunchManager::_TryPatch() {
    co_await PreparePackages();
    Data().setPatchStep(PatchStep::InitRemotePackage);
    PatchUtil::SendLogCodeToServer(ServerLogCode::Launch, "UpdatePatch");
    // After a failed initialisation, patching would still ask for the first package's version and manifest
    // before its first look at the error stopped it. Those requests could only replace the error that the
    // player is shown or be thrown away, and a retry would be held back until they had ended.
    if (Data().patchErrorType() != ErrorType::None) co_return;
    co_await AssetInitialize::TryPatch(patchDataObj);
}

Routine AppLaunchManager::_NoUpdate() {
    co_await PreparePackages();
    PatchUtil::SendLogCodeToServer(ServerLogCode::Launch, "NoUpdate");
    co_await AssetInitialize::NoUpdate(patchDataObj);
}

void AppLaunchManager::OnTriggerStartDownload() {
    const std::int64_t size = Data().totalDownloadBytes();
    Log::Info("【热更新】assetNeedDownloadSize={}", size);
    if (size > 0) {
        ShowHotUpdateUI();
        PatchUtil::SendLogCodeToServer(ServerLogCode::GetDownloadFileSize, std::to_string(size));
    } else {
        PatchUtil::SendLogCodeToServer(ServerLogCode::NoNeedHotFixUpdate, "NoNeedHotFixUpdate");
        Data().setCurrentStep(UpdateSteps::None);
        Data().PatchDone();
    }
}

void AppLaunchManager::Download() {
    if (Data().downloaders.empty()) return;
    for (const auto& downloader : Data().downloaders) {
        downloader->onProgress = [this](const DownloadProgress&) { OnDownloadProgressCallback(); };
        downloader->onError = [this](const std::string& /*package*/, const std::string& file,
                                     const std::string& error) { OnDownloadErrorCallback(file, error); };
    }
    Data().Download();
    StartPass(AssetInitialize::BeginDownload(patchDataObj));
}

void AppLaunchManager::OnDownloadErrorCallback(const std::string& fileName, const std::string& errorInfo) {
    PatchDataObj& data = Data();
    Log::Error("The download of {} failed: {}", fileName, errorInfo);
    for (const auto& downloader : data.downloaders) downloader->Cancel();
    data.errorFileName = fileName;
    data.setPatchErrorType(ErrorType::DownloadFileError);
    PatchUtil::SendLogCodeToServer(ServerLogCode::DownloadAssetFailedOfError,
                                   fmt::format("size[{}] count[{}] {} {} ", data.totalDownloadBytes(),
                                               data.totalDownloadCount(), errorInfo, fileName));
}

void AppLaunchManager::OnDownloadProgressCallback() {
    if (!patchDataObj) return;
    PatchDataObj& data = Data();
    data.setProgress(data.DownloadedShare());
    const std::string size = fmt::format("{:.2f}MB/{:.2f}MB", ToMegabytes(data.currentDownloadBytes()),
                                         ToMegabytes(data.totalDownloadBytes()));
    data.setProgressDoingText(FillPattern(Language::GetStr("hotupdate_load_tips7"), size));
}

}  // namespace Patch
