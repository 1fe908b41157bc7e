// Loading the game's code and creating its client object. All of it runs inside the notification of
// `PatchDone`, before the windows hear of that.

#include "launch/base/language.h"
#include "launch/flow/app_launch_manager.h"
#include "platform/core/log.h"
#include "platform/engine/services.h"
#include "platform/modules/metadata.h"
#include "platform/ui/page_renderer.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch {
namespace {

constexpr const char* clientTemplate = "Assets/ResourcesRoot/Prefabs/GameClient";

}  // namespace

void AppLaunchManager::OnPatchDone() {
    if (m_handedOver) return;
    const auto data = patchDataObj;  // the game may stop the controller as soon as it is created
    // The road without an update comes here despite errors. From now on only the hand-over's own count.
    data->setPatchErrorType(ErrorType::None);
    if (data->downloaders.empty()) {
        PatchUtil::SendLogCodeToServer(ServerLogCode::UpdateSkipSuccess, "");
    } else {
        PatchUtil::SendLogCodeToServer(ServerLogCode::UpdateSuccess,
                                       fmt::format("size = {}", data->totalDownloadCount()));
    }
    data->setProgressDoingText(Language::GetStr("hotupdate_load_tips10"));

    try {
        IntoApp();
        m_handedOver = true;
        // Started for a notice, which can no longer come: the game's own pages start their own.
        if (auto* const ahead = GetServices().Find<PageRenderer::Ahead>()) ahead->Dismiss();
    } catch (const std::exception& error) {
        Log::Error("The game could not be started: {}", error.what());
        if (assetResMgr) assetResMgr->ReleaseUnusedAssets();
        data->errorMsg = error.what();
        data->setPatchErrorType(ErrorType::DownloadFileError);
    }
}

void AppLaunchManager::IntoApp() {
    Data().setProgress(1);
    Data().setProgressDoingText(Language::GetStr("hotupdate_game_launch"));
    LoadDll();
}

void AppLaunchManager::LoadDll() {
    Data().setPatchStep(PatchStep::LoadDll);
    LoadMetadataForAOTAssemblies();
    LoadHotFixAssemblies();

    const auto client = assetResMgr->Instantiate(clientTemplate);
    if (!client) throw std::runtime_error(fmt::format("{} cannot be loaded", clientTemplate));
    client->name = "GameClient";
    client->localPosition = {};
    client->KeepAcrossScenes();
}

void AppLaunchManager::LoadMetadataForAOTAssemblies() {
    const auto locations = assetResMgr->GetDllInfoByTag("dll");
    if (!locations) return;
    for (const std::string& location : *locations) {
        if (location.find(HOT_FIX_DLL) != std::string::npos) continue;
        const Bytes record = assetResMgr->LoadAssembly(location, true).value_or(Bytes());
        const MetadataResult result = LoadMetadata(record, MetadataMode::Superset);
        Log::Info("LoadMetadataForAOTAssembly:{}. ret:{}", location, MetadataResultName(result));
    }
}

Module AppLaunchManager::LoadHotFixAssemblies() {
    const std::string location = fmt::format("dll_{}", HOT_FIX_DLL);
    const auto image = assetResMgr->LoadAssembly(location, false);
    if (!image) throw std::runtime_error(fmt::format("{} cannot be loaded", location));
    return Module::Load(*image);
}

}  // namespace Patch
