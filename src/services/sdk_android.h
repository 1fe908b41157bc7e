// Calls to the native adapter on the Java side. A missing class or method, or an exception over there, is
// thrown as `Platform::JavaError`. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace Patch::SDKAndroid {

inline constexpr int SYSTEM_UI_FLAG_IMMERSIVE_STICKY = 4096;
inline constexpr int SYSTEM_UI_FLAG_HIDE_NAVIGATION = 2;
inline constexpr int SYSTEM_UI_FLAG_FULLSCREEN = 4;

bool IsWifiOpen();
std::string GetVersionName();
/// Returns once the download has begun. The result is only for information.
std::string DownloadInstallApk(const std::string& apkUrl);
std::string LoginSDKCall(const std::string& funcname, const std::string& paramsstr);
std::string AFSDKCall(const std::string& funcname, const std::string& paramsstr);
std::string GetDeviceID();
/// A description for crash reports.
std::string GetDeviceDetail();
std::int64_t GetDeviceTotalMemory();
std::string GetClientDeviceInfo();

/// Whether an application with exactly that package name is installed.
bool JudgeHaveApp(const std::string& pageName);

}  // namespace Patch::SDKAndroid
