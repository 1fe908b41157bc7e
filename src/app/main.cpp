// orvi-launcher: reads the flags, picks the backends, and loads the first scene, which does the rest.

#include "launch/flow/main.h"

#include <iostream>

#include "app/flags.h"
#include "launch/base/client_config.h"
#include "launch/base/patch_http_mgr.h"
#include "launch/flow/patch_client.h"
#include "launch/update/patch_update_mgr.h"
#include "launch/update/version_number.h"
#include "launch_ui/patch_ui_manager.h"
#include "platform/device/desktop/desktop_services.h"
#include "platform/display/display.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/packages/package_manager.h"

using namespace Platform;

namespace {

EngineOptions ChooseOptions(const Flags& flags) {
    EngineOptions options{.appFolder = flags.app,
                          .dataFolder = flags.data,
                          .settings = Settings::Load(flags.app / "settings.json"),
                          .device = DeviceFacts::OfThisMachine(),
                          .screen = flags.screen.value_or(Screen())};
    options.device.systemMemoryMb = flags.memoryMb.value_or(options.device.systemMemoryMb);
    options.settings.version = flags.appVersion.value_or(options.settings.version);

    try {
        Patch::PackVersion(options.settings.version);
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument((flags.appVersion ? "--app-version: " : "settings.json: ") +
                                    std::string(error.what()));
    }
    CheckPackageKey(options.settings);
    return options;
}

// Inside the scene a bad configuration would only be logged, and the player left at a launch that cannot end.
void CheckClientConfig() {
    try {
        if (Patch::ClientConfig::Load().GetCurServerInfo()) return;
        throw std::runtime_error("no entry of serverList has selectSeverType as its serverId");
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string(error.what()) + "; mend resources/ClientConfig.json");
    }
}

// Without one of them the launch would stand still, with no window to leave by.
template <typename... Components>
void CheckSceneHolds() {
    const auto check = [](std::size_t count, const std::type_info& type) {
        if (count != 1)
            throw std::runtime_error("resources/LaunchScene.json needs exactly one " + TypeName(type));
    };
    (check(GetScene().FindAll<Components>().size(), typeid(Components)), ...);
}

int Launch(const Flags& flags) {
    Engine engine(ChooseOptions(flags));
    CheckClientConfig();
    const auto firstScene = Resources::LoadTemplate("LaunchScene");
    if (!firstScene) throw std::runtime_error("the first scene, resources/LaunchScene.json, is missing");

    ProvideDesktopServices();
    AttachDisplay({.headless = flags.headless, .exactSize = flags.screen.has_value()});
    GetScene().Load(*firstScene);
    CheckSceneHolds<Patch::Main, Patch::PatchUpdateMgr, Patch::PatchHttpMgr, Patch::PatchUIManager,
                    Patch::PatchClient>();
    return engine.Run();
}

}  // namespace

int main(int argc, char** argv) {
    Engine::HandleSignals();  // loading the first scene can wait long for the time servers
    try {
        const auto flags = Flags::Parse(argc, argv);
        return flags ? Launch(*flags) : 0;
    } catch (const std::exception& error) {
        std::cerr << "orvi-launcher: " << error.what() << '\n';
        return 2;
    }
}
