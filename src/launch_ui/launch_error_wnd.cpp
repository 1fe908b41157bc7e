#include "launch_ui/launch_error_wnd.h"

#include "launch_ui/patch_ui_manager.h"
#include "platform/engine/application.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<LaunchErrorWnd>(
    "LaunchErrorWnd", {{"OnClickRestartApp", &LaunchErrorWnd::OnClickRestartApp},
                       {"OnClickContinueGame", &LaunchErrorWnd::OnClickContinueGame}});

}  // namespace

void LaunchErrorWnd::OnClickRestartApp() {
    Log::Info("OnClickRestartApp");
    GetApplication().Quit();
}

void LaunchErrorWnd::OnClickContinueGame() {
    Log::Info("OnClickContinueGame");
    if (const auto ui = PatchUIManager::Instance()) ui->RemoveErrorWnd();
}

}  // namespace Patch
