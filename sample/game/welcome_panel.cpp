/*
 * `Init` wires the button and fills in the news from the package, while `OnShow` writes the build
 * number handed over when the panel is pushed.
 */
#include "game/welcome_panel.h"

#include <fmt/core.h>

#include "extend/asset_res_mgr.h"
#include "launch/base/rich_text.h"
#include "platform/core/text.h"
#include "platform/engine/application.h"
#include "platform/engine/preferences.h"
#include "platform/packages/package_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

using namespace Platform;

void WelcomePanel::Init() {
    GetComponentByName<Button>("Button_Quit")->onClick.Add([] { GetApplication().Quit(); });

    const auto news =
        PackageManager::FindPackage(AssetRes::AssetResMgr::ASSET_PACKAGE)->LoadAsset("news", AssetType::Text);
    // Without readable text the news label is left untouched, but the quit button is already
    // wired.
    if (!news->AsTextAsset()) return;
    // The link leads to the community page, whose address the launcher got from the menu service.
    const std::string html =
        FillPattern(Trim(AsText(*news->AsTextAsset())), GetPreferences().GetString("community_url"));
    GetComponentByName<Label>("Text_News")->SetText(Patch::PatchUtil::GetRichTextFromHtml(html));
}

// The cast needs exactly an `int`: an empty `param` or another type, even `long`, throws
// `std::bad_any_cast`.
void WelcomePanel::OnShow(const std::any& param) {
    GetComponentByName<Label>("Text_Build")
        ->SetText(fmt::format("Sample game, build {}", std::any_cast<int>(param)));
}
