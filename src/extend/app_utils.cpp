#include "extend/app_utils.h"

#include "extend/plugin_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/scene.h"

using namespace Platform;

Component& AppUtils::GetGlobalHost() {
    if (!_main) {
        SceneObject& object = GetScene().Create("Main");
        _main = &object.AddComponent<NullHost>();
        object.KeepAcrossScenes();
    }
    return *_main;
}

void AppUtils::Init() {
    PluginManager::Instance().Init();
}

void AppUtils::SetTargetFrameRate(int value, bool /*force*/) {
    GetApplication().targetFrameRate = value;
}
