#include "game/welcome_panel.h"

#include <fmt/core.h>

#include "extend/asset_res_mgr.h"
#include "launch/base/rich_text.h"
#include "platform/core/text.h"
#include "platform/engine/application.h"
#include "platform/packages/package_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

using namespace Platform;

void WelcomePanel::Init() {
    GetComponentByName<Button>("Button_Quit")->onClick.Add([] { GetApplication().Quit(); });

    const auto news =
        PackageManager::FindPackage(AssetRes::AssetResMgr::ASSET_PACKAGE)->LoadAsset("news", AssetType::Text);
    if (const Bytes* const html = news->AsTextAsset()) {
        GetComponentByName<Label>("Text_News")
            ->SetText(Patch::PatchUtil::GetRichTextFromHtml(std::string(Trim(AsText(*html)))));
    }
}

void WelcomePanel::OnShow(const std::any& param) {
    GetComponentByName<Label>("Text_Build")
        ->SetText(fmt::format("Sample game, build {}", std::any_cast<int>(param)));
}
