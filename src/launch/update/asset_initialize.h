// The routines that bring the three asset packages up to date. Each reports through the launch data: it
// ends in a new state, or sets an error type and leaves the retry to the controller. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "launch/update/patch_data_obj.h"
#include "platform/engine/routine.h"
#include "platform/packages/asset_package.h"

namespace Patch::AssetInitialize {

class RemoteServices final : public Platform::IRemoteServices {
public:
    RemoteServices(std::string defaultHostServer, std::string fallbackHostServer)
        : _defaultHostServer(std::move(defaultHostServer)),
          _fallbackHostServer(std::move(fallbackHostServer)) {}

    std::string GetRemoteMainURL(const std::string& fileName) const override {
        return _defaultHostServer + fileName;
    }
    std::string GetRemoteFallbackURL(const std::string& fileName) const override {
        return _fallbackHostServer + fileName;
    }

private:
    std::string _defaultHostServer;
    std::string _fallbackHostServer;
};

/// The packages that a launch brings up to date, in the order it does: the only names it asks a server or
/// the application for.
std::vector<std::string> PackageNames();

bool AllPackagesInitialized();

/// Creates and initialises those packages that are not initialised yet. A failure sets `BigVersion`, and the
/// next package is initialised all the same.
Platform::Routine InitPackage(std::shared_ptr<PatchDataObj> patchDataObj);

/// Fetches each package's version and manifest and appends its downloader. Stops at the first error;
/// otherwise ends in `DownloadNotice`, or in `PatchDone` when nothing is missing.
Platform::Routine TryPatch(std::shared_ptr<PatchDataObj> patchDataObj);

/// Runs the downloaders one after another. Ends in `PatchDone`, or at the first that fails.
Platform::Routine BeginDownload(std::shared_ptr<PatchDataObj> patchDataObj);

/// Switches the packages, which must exist, to what was shipped with the application. Always ends in
/// `PatchDone`: whether the game can run is for the hand-over to find out.
Platform::Routine NoUpdate(std::shared_ptr<PatchDataObj> patchDataObj);

/// Points a package at the launch data's `hotfixUrl`. Does nothing unless `playMode` is host mode.
Platform::Routine ReinitializationRemoteServices(Platform::AssetPackage* package,
                                                 std::shared_ptr<PatchDataObj> patchDataObj,
                                                 Platform::PlayMode playMode,
                                                 Platform::VerifyLevel verifyLevel);
/// The same for every package that is initialised.
Platform::Routine RepointPackages(std::shared_ptr<PatchDataObj> patchDataObj);

inline std::string GetHostServerURL(const PatchDataObj& patchDataObj, int /*index*/) {
    return patchDataObj.hotfixUrl;
}

}  // namespace Patch::AssetInitialize
