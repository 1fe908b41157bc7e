#include "services/sdk_android.h"

#include "platform/core/log.h"
#include "platform/device/java_bridge.h"
#include "platform/device/java_classes.h"
#include "platform/engine/services.h"

using namespace Platform;

namespace Patch::SDKAndroid {
namespace {

template <typename Result, typename... Arguments>
Result CallAdapter(const std::string& method, const Arguments&... arguments) {
    auto& java = GetServices().Get<JavaBridge>();
    const JavaRef adapter = java.InstanceOf(JavaClass::adapter);
    return adapter->Call<Result>(method, {java.CurrentActivity(), arguments...});
}

}  // namespace

bool IsWifiOpen() {
    return CallAdapter<bool>("IsWifiOpen");
}

std::string GetVersionName() {
    return CallAdapter<std::string>("GetVersionName");
}

std::string DownloadInstallApk(const std::string& apkUrl) {
    Log::Info("DownloadInstallApk apkUrl={}", apkUrl);
    return CallAdapter<std::string>("StartUpdateApk", apkUrl);
}

std::string LoginSDKCall(const std::string& funcname, const std::string& paramsstr) {
    return CallAdapter<std::string>("LoginSDKCall", funcname, paramsstr);
}

std::string AFSDKCall(const std::string& funcname, const std::string& paramsstr) {
    return CallAdapter<std::string>("AFSDKCall", funcname, paramsstr);
}

std::string GetDeviceID() {
    return CallAdapter<std::string>("GetDeviceID");
}

std::string GetDeviceDetail() {
    return CallAdapter<std::string>("GetDeviceDetail");
}

std::int64_t GetDeviceTotalMemory() {
    Log::Info("GetDeviceTotalMemory SDKAndroid ");
    return CallAdapter<std::int64_t>("GetDeviceTotalMemory");
}

std::string GetClientDeviceInfo() {
    return CallAdapter<std::string>("GetClientDeviceInfo");
}

bool JudgeHaveApp(const std::string& pageName) {
    const auto manager =
        GetServices().Get<JavaBridge>().CurrentActivity()->Call<JavaRef>("getPackageManager");
    const auto packages = manager->Call<JavaRef>("getInstalledPackages", {0});
    const auto count = packages->Call<std::int32_t>("size");
    for (std::int32_t i = 0; i < count; ++i) {
        const JavaValue name = packages->Call<JavaRef>("get", {i})->Field("packageName");
        if (JavaCast<std::string>(name, "packageName") == pageName) return true;
    }
    return false;
}

}  // namespace Patch::SDKAndroid
