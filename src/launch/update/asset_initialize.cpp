/*
 * Takes the packages in the plans table from creation to up-to-date files. InitPackage readies
 * them, TryPatch fetches version and manifest for each and collects the downloaders, and
 * BeginDownload runs those. NoUpdate is the other road and reopens the packages offline. The
 * routines hand no result to their caller: progress, errors and the next state go through the
 * shared PatchDataObj, whose changes drive the launch manager.
 */
#include "launch/update/asset_initialize.h"

#include <algorithm>

#include "extend/asset_res_mgr.h"
#include "launch/base/game_const.h"
#include "platform/core/log.h"
#include "platform/engine/application.h"
#include "platform/packages/package_manager.h"
#include "services/telemetry.h"

using namespace Platform;
using namespace std::chrono_literals;
using AssetRes::AssetResMgr;

namespace Patch::AssetInitialize {
namespace {

using Data = std::shared_ptr<PatchDataObj>;

// One row per package. The loops below follow the table's order, so reordering the rows also
// reorders the steps and the downloads.
struct PackagePlan {
    const char* name;
    VerifyLevel verifyLevel;
    VerifyLevel offlineVerifyLevel;
    PatchStep stepAfterInit;
    /// Otherwise only the files with the launcher's tags; the game fetches the rest when it needs them.
    bool downloadAll;
};

constexpr PackagePlan plans[] = {
    {AssetResMgr::ASSET_PACKAGE, VerifyLevel::Low, VerifyLevel::Middle, PatchStep::AssetPackage, true},
    {AssetResMgr::SCRIPTS_PACKAGE, VerifyLevel::Middle, VerifyLevel::Middle, PatchStep::ScriptPackage, true},
    {AssetResMgr::RAW_PACKAGE, VerifyLevel::Low, VerifyLevel::Low, PatchStep::RawPackage, false},
};

constexpr auto requestTimeout = 60s;
constexpr DownloadOptions downloadOptions{.parallelFiles = 10, .furtherTries = 3, .timeout = 60s};

// Creates the package on first use and finds the same one afterwards. Only ASSET_PACKAGE becomes
// the default.
AssetPackage& Package(const PackagePlan& plan) {
    if (AssetPackage* const existing = PackageManager::FindPackage(plan.name)) return *existing;
    PackageManager& manager = PackageManager::Initialize();
    AssetPackage& created = manager.CreatePackage(plan.name);
    if (created.Name() == AssetResMgr::ASSET_PACKAGE) manager.SetDefaultPackage(created);
    return created;
}

bool IsInitialized(const PackagePlan& plan) {
    const AssetPackage* const package = PackageManager::FindPackage(plan.name);
    return package && package->IsInitialized();
}

// One verify level covers built-in and cached files, and hotfixUrl fills both addresses. The
// address is read at the time of the call, hence RepointPackages for packages set up earlier.
PackageParameters Parameters(const AssetPackage& package, const PatchDataObj& data, PlayMode playMode,
                             VerifyLevel verifyLevel) {
    return {.mode = playMode,
            .builtInVerifyLevel = verifyLevel,
            .cacheVerifyLevel = verifyLevel,
            .remoteServices = std::make_shared<RemoteServices>(data.hotfixUrl, data.hotfixUrl),
            .sourceFolder = GetApplication().dataPath / "content" / package.Name()};
}

// Failure shows only in patchErrorType. The data pointer is taken by value, so the coroutine keeps
// its own share of the object while it is suspended.
Routine InitializationOperation(AssetPackage* package, Data data, VerifyLevel verifyLevel) {
    const auto operation = package->Initialize(Parameters(*package, *data, data->playMode, verifyLevel));
    co_await operation;
    if (operation->Succeeded()) {
        Log::Info("{} 资源包初始化成功！", package->Name());
    } else {
        Log::Error("{}  {}", package->Name(), operation->Error());
        data->setPatchErrorType(ErrorType::BigVersion);
    }
}

/// `step` is the name under which it logs.
Routine UpdateVersionAndManifest(AssetPackage* package, Data data, const char* step) {
    const auto version = package->RequestVersion(true, requestTimeout);
    co_await version;
    if (!version->Succeeded()) {
        Log::Error("{}", version->Error());
        data->setPatchErrorType(ErrorType::DownloadFileError);
        co_return;
    }
    Log::Info("{} {} 远端最新版本为: {}", step, package->Name(), version->version);
    // Each package overwrites this, so after a full pass it holds the version of the last one,
    // RAW_PACKAGE.
    data->packageVersion = version->version;

    const auto manifest = package->UpdateManifest(data->packageVersion, requestTimeout);
    co_await manifest;
    if (!manifest->Succeeded()) {
        Log::Warning("{}", manifest->Error());
        data->errorFileName = "version";
        data->setPatchErrorType(ErrorType::ParseVersionFile);
    }
}

std::shared_ptr<Downloader> CreateDownloader(const PackagePlan& plan) {
    AssetPackage& package = Package(plan);
    if (plan.downloadAll) return package.CreateDownloader(downloadOptions);
    auto downloader = package.CreateDownloader(GameConst::INNER_TAGS, downloadOptions);
    // One downloader then covers both tag sets, so the plan still adds a single entry to the list.
    downloader->Join(*package.CreateCacheDownloader(GameConst::EXTEND_TAGS, downloadOptions));
    return downloader;
}

}  // namespace

std::vector<std::string> PackageNames() {
    std::vector<std::string> names;
    for (const PackagePlan& plan : plans) names.emplace_back(plan.name);
    return names;
}

bool AllPackagesInitialized() {
    return std::ranges::all_of(plans, IsInitialized);
}

// Packages already initialized are skipped, so a repeated run does only what is left, yet each
// step is still announced. The time budget is raised for this work and lowered again at the end.
Routine InitPackage(Data patchDataObj) {
    PackageManager::Initialize().SetTimeBudget(2000ms);
    for (const PackagePlan& plan : plans) {
        if (!IsInitialized(plan)) {
            Log::Info("{} 资源系统运行模式：{}", plan.name, PlayModeName(patchDataObj->playMode));
            co_await InitializationOperation(&Package(plan), patchDataObj, plan.verifyLevel);
        }
        patchDataObj->setPatchStep(plan.stepAfterInit);
    }
    PackageManager::Initialize().SetTimeBudget(120ms);
}

// An empty address, or nothing to fetch, goes straight to PatchDone. Any bytes to fetch lead to
// DownloadNotice instead, the state in which PlayerClickOK can start the download.
Routine TryPatch(Data patchDataObj) {
    if (patchDataObj->hotfixUrl.empty()) {
        patchDataObj->PatchDone();
        co_return;
    }
    for (const PackagePlan& plan : plans) {
        co_await UpdateVersionAndManifest(&Package(plan), patchDataObj, "UpdateStaticVersion");
        // The awaited routine returns no result, so its failure is read here. Going on would
        // create a downloader without an updated manifest.
        if (patchDataObj->patchErrorType() != ErrorType::None) co_return;
        patchDataObj->downloaders.push_back(CreateDownloader(plan));
    }
    if (patchDataObj->totalDownloadBytes() != 0) {
        patchDataObj->DownloadNotice();
    } else {
        Log::Info("Not found any download files !");
        patchDataObj->PatchDone();
    }
}

// The downloaders run one after another. The first failure ends the pass, so later ones are not
// begun and PatchDone is not reached.
Routine BeginDownload(Data patchDataObj) {
    const auto downloaders = patchDataObj->downloaders;  // the list itself may change between frames
    for (const auto& downloader : downloaders) {
        downloader->Begin();
        co_await downloader;
        if (downloader->Succeeded()) continue;
        patchDataObj->errorMsg = downloader->Error();
        patchDataObj->setPatchErrorType(ErrorType::DownloadFileError);
        co_return;
    }
    patchDataObj->PatchDone();
}

// Reopens each package in offline mode, whatever playMode says, then runs the same version and
// manifest steps as TryPatch. No downloader is created.
Routine NoUpdate(Data patchDataObj) {
    PatchUtil::SendLogCodeToServer(ServerLogCode::Launch, "InitPackage");
    for (const PackagePlan& plan : plans) {
        AssetPackage& package = Package(plan);
        const auto offline = package.Reinitialize(
            Parameters(package, *patchDataObj, PlayMode::Offline, plan.offlineVerifyLevel));
        co_await offline;
        co_await UpdateVersionAndManifest(&package, patchDataObj, "UpdateLocalVersion");
    }
    patchDataObj->PatchDone();
}

// Modes other than Host return before the package is looked at, so a null package throws only in
// Host mode.
Routine ReinitializationRemoteServices(AssetPackage* package, Data patchDataObj, PlayMode playMode,
                                       VerifyLevel verifyLevel) {
    if (playMode != PlayMode::Host) co_return;
    if (!package) throw std::invalid_argument("ReinitializationRemoteServices needs a package");
    PackageParameters parameters = Parameters(*package, *patchDataObj, playMode, verifyLevel);
    // Parameters has set both levels to verifyLevel. The cache goes back to the default here, so
    // the argument governs the built-in files alone.
    parameters.cacheVerifyLevel = PackageParameters().cacheVerifyLevel;
    const auto operation = package->Reinitialize(std::move(parameters));
    co_await operation;
    if (operation->Succeeded()) {
        Log::Info("{} 资源包Reinitialization成功！", package->Name());
    } else {
        Log::Error("{}", operation->Error());
        patchDataObj->setPatchErrorType(ErrorType::BigVersion);
    }
}

Routine RepointPackages(Data patchDataObj) {
    for (const PackagePlan& plan : plans) {
        // A package not yet initialized needs no repointing, as InitPackage builds its parameters
        // from the address current at that time.
        if (!IsInitialized(plan)) continue;
        co_await ReinitializationRemoteServices(&Package(plan), patchDataObj, patchDataObj->playMode,
                                                plan.verifyLevel);
    }
}

}  // namespace Patch::AssetInitialize
