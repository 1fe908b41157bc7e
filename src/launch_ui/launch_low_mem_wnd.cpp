#include "launch_ui/launch_low_mem_wnd.h"

#include "platform/core/log.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<LaunchLowMemWnd>(
    "LaunchLowMemWnd", {{"OnClickRestartApp", &LaunchLowMemWnd::OnClickRestartApp}});

}  // namespace

void LaunchLowMemWnd::OnClickRestartApp() {
    Log::Info("OnClickRestartApp");
    GetApplication().Quit();
}

}  // namespace Patch
