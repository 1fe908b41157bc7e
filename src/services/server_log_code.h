// The numbered milestones of a launch. Reports already collected rely on the numbers, and the game code on
// the names, misspellings included.
#pragma once

#include <cstdint>

namespace Patch {

enum class ServerLogCode : std::int32_t {
    Launch = 1,
    StartCopyFileFromPackage = 2,
    CopyFileFromPackageOverride = 3,
    EndCopyFileFromPackage = 4,
    StartUnzipFirstLua = 5,
    UnzipFirstLuaSuccess = 6,
    UnzipFirstLuaFailed = 7,
    StartFetchOnlineVersion = 12,
    FetchOnlineVersionFailedOfNull = 13,
    FetchOnlineVersionFailedOfParse = 14,
    FetchOnlineVersionFailedOfCode200 = 15,
    FetchOnlineVersionFailedOfCancel = 16,
    FetchOnlineVersionSuccess = 17,
    NeedBigVersionUpdate = 18,
    CheckHotFixUpdate = 19,
    StartFetchVersionFile = 20,
    FetchVersionFileSuccess = 21,
    FetchVersionFileFailedOfError = 22,
    FetchVersionFileFailedOfBroken = 23,
    FetchVersionFileFailedOfCancel = 24,
    FetchLuaNeedDownloadSize = 25,
    FetchLuaNeedDownloadSizeFailed = 26,
    StartFetchDirectFile = 30,
    FetchDirectFileSuccess = 31,
    FetchDirectFileFailedOfError = 32,
    FetchDirectFileFailedOfBroken = 33,
    FetchDirectFileFailedOfCancel = 34,
    CheckWifiAutoStartUpdate = 36,
    GetDownloadFileSize = 37,
    NoNeedHotFixUpdate = 38,
    ClickUpdateBtn = 39,
    StartDownloadBroken = 40,
    BrokenDownloadSuccess = 41,
    BrokenDownloadFailedOfBroken = 42,
    BrokenDownloadFailedOfError = 43,
    BrokenDownloadFailedOfUnzip = 44,
    BrokenDownloadFailedOfCancel = 45,
    StartDownloadLuaZip = 50,
    LuaZipDownloadSuccess = 51,
    LuaZipDownloadFailedOfBroken = 52,
    LuaZipDownloadFailedOfError = 53,
    LuaZipDownloadFailedOfUnzip = 54,
    LuaZipDownloadFailedOfCancel = 55,
    LuaZipDownloadSuccessBeforeUnzip = 56,
    StartDownloadDirectZip = 60,
    DirectZipDownloadSuccess = 61,
    DirectZipDownloadFailedOfBroken = 62,
    DirectZipDownloadFailedOfError = 63,
    DirectZipDownloadFailedOfUnzip = 64,
    DirectZipDownloadFailedOfCancel = 65,
    StartDownloadAssets = 70,
    DownloadAssetFailedOfBroken = 71,
    DownloadAssetFailedOfError = 72,
    DownloadAssetFailedOfCancel = 73,
    DownloadPackageOnTryAgain = 79,
    UpdateSuccess = 80,
    UpdateSkipSuccess = 81,
    LoadResoucesSuccess = 82,
    OnApplicationLostFocus = 83,
    OnApplicationFocusBack = 84,
    DownloadSpeedSampler = 85,
    PlatformResponseInfo = 86,
    ShaderWarmupStart = 87,
    ShaderWarmupEnd = 88,
    MaxNum = 100,
    GameLoginWnd = 133,
    SDKlogin_AFstart = 300,
    SDKlogin_AFCallBack = 301,
};

enum class ServerLogType : std::int32_t { ERROR = 1, WARNING = 2, LOG = 3 };

/// The analytics events that codes become. Each is sent under its member's name.
enum class ShuShuEventName : std::int32_t { loading = 1, jspatch = 2, jspatch2 = 3 };

}  // namespace Patch
