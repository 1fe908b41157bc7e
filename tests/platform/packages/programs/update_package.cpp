// update-package APP DATA SERVER_URL PUBLIC_PEM: updates "Pack" to version 1, for tests that kill or limit
// the process. Prints the error, if there is one.
#include <fmt/core.h>

#include "platform/engine/engine.h"
#include "platform/packages/package_manager.h"
#include "two_addresses.h"

using namespace Platform;

namespace {

Routine Update(std::string serverUrl) {
    AssetPackage& package = PackageManager::Initialize().CreatePackage("Pack");
    const PackageParameters parameters{.mode = PlayMode::Host,
                                       .cacheVerifyLevel = VerifyLevel::Low,
                                       .remoteServices = std::make_shared<Testing::TwoAddresses>(serverUrl)};
    co_await package.Initialize(parameters);
    co_await package.UpdateManifest("1", std::chrono::seconds(60));
    const auto downloader = package.CreateDownloader({});
    downloader->Begin();
    co_await downloader;
    fmt::print("{}\n", downloader->Error());
    GetApplication().Quit(downloader->Succeeded() ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    Engine engine({.appFolder = argv[1], .dataFolder = argv[2], .settings = {.packageKey = argv[4]}});
    GetScene().Create("Host").AddComponent<Component>().StartRoutine(Update(argv[3]));
    return engine.Run();
}
