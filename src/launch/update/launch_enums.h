// The states, errors and steps of a launch. Players and the telemetry see the steps' names.
#pragma once

#include <string>

namespace Patch {

enum class PatchState {
    None,
    LoadPlatfromInfo,
    DownloadNotice,
    StartDownload,
    Download,
    PatchDone,
    Error,
    LoadDomainInfo,
    NoUpdate,
};

/// Those after `None` are failures that wait for the player.
enum class ErrorType {
    Retry,  ///< the player has asked for another try, which is under way
    None,
    ParseVersionFile,  ///< a package's manifest
    RequestDownloadSize,
    FetchOnlineVersion,
    DownloadFileError,  ///< a package's version, a download, or loading the game from the files
    BigVersion,         ///< a package's initialisation
    FetchDomainError,
};

inline bool IsFailure(ErrorType error) {
    return error > ErrorType::None;
}

/// The progress that the launch window shows.
enum class PatchStep {
    None,
    Start,
    LowMem,
    InitDomainInfo,
    InitPackage,
    InitRemotePackage,
    AssetPackage,
    ScriptPackage,
    RawPackage,
    NetStart,
    FetchOnlineVersion,
    CheckUpdate,
    DownloadAsset,
    WriteVersion,
    UpdateStepsMax,
    UpdateStepsMax1,
    UpdateStepsMax2,
    UpdateStepsMax3,
    UpdateStepsMax4,
    UpdateStepsMax5,
    UpdateStepsMax6,
    UpdateStepsMax7,
    UpdateStepsMax8,
    UpdateStepsMax9,
    UpdateStepsMax10,
    LoadDll,
};

enum class UpdateSteps {
    None,
    FetchOnlineVersion,
    CheckNeedUpdate,
    DownloadAsset,
    WriteVersion,
    UpdateStepsMax
};

/// The member's name; the number when the value has no member.
std::string ToString(PatchStep step);
std::string ToString(UpdateSteps step);

}  // namespace Patch
