/*
 * Registers the entry component and passes its start and its frames on to AppLaunchManager. The
 * global host and AppUtils are set up before the manager starts.
 */
#include "launch/flow/main.h"

#include "extend/app_utils.h"
#include "launch/flow/app_launch_manager.h"
#include "launch/flow/patch_client.h"
#include "platform/engine/component_registry.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<Main>("Main");

}  // namespace

void Main::Start() {
    AppUtils::SetGlobalHost(this);
    AppUtils::Init();
    Owner().KeepAcrossScenes();
    AppLaunchManager::Instance()->Start(PlayMode);
    PatchClient::StoreDefaultLanguage();
}

void Main::Update() {
    AppLaunchManager::Instance()->Update();
}

}  // namespace Patch
