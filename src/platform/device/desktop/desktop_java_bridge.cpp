#include "platform/device/desktop/desktop_java_bridge.h"

#include "platform/core/json.h"
#include "platform/device/desktop/machine.h"
#include "platform/device/java_classes.h"
#include "platform/engine/device_facts.h"
#include "platform/engine/settings.h"

namespace Platform {
namespace {

using Text = std::string;

struct Bundle final : LocalJavaObject {
    Bundle() : LocalJavaObject(JavaClass::bundle) {
        Define<Text, Text>("putString", [this](const Text& key, const Text& value) {
            values[key] = value;
            return JavaNull();
        });
    }

    Json values = Json::object();
};

Json BundleToJson(const JavaValue& value) {
    if (std::holds_alternative<JavaNull>(value)) return nullptr;
    const auto bundle = std::dynamic_pointer_cast<Bundle>(JavaCast<JavaRef>(value, "the bundle"));
    if (!bundle) throw JavaError("the bundle has the wrong type");
    return bundle->values;
}

JavaRef MakePackageList(const std::vector<Text>& names) {
    const auto list = std::make_shared<LocalJavaObject>("java.util.List");
    const auto size = static_cast<std::int32_t>(names.size());
    list->Define<>("size", [size] { return size; });
    list->Define<std::int32_t>("get", [names, size](std::int32_t index) {
        if (index < 0 || index >= size) throw JavaError("the list has no such entry");
        auto package = std::make_shared<LocalJavaObject>("android.content.pm.PackageInfo");
        package->SetField("packageName", names[index]);
        return package;
    });
    return list;
}

JavaRef MakeActivity() {
    auto manager = std::make_shared<LocalJavaObject>("android.content.pm.PackageManager");
    manager->Define<std::int32_t>("getInstalledPackages", [](std::int32_t /*flags*/) {
        return MakePackageList(Machine::InstalledApplications());
    });
    const auto activity = std::make_shared<LocalJavaObject>("android.app.Activity");
    activity->Define<>("getPackageManager", [manager] { return manager; });
    return activity;
}

Text DeviceDetail() {
    const DeviceFacts& device = GetDeviceFacts();
    return fmt::format("{}; {} x {}; {} MB", device.operatingSystem, device.processorCount,
                       device.processorType, device.systemMemoryMb);
}

Text ClientDeviceInfo() {
    const DeviceFacts& device = GetDeviceFacts();
    return DumpJson({{"os", device.operatingSystem},
                     {"processor", device.processorType},
                     {"processorCount", device.processorCount},
                     {"memoryMb", device.systemMemoryMb},
                     {"appVersion", GetSettings().version}});
}

// Every method takes the activity first.
JavaRef MakeAdapter(ServiceFiles& files, PackageDownload& download) {
    const auto adapter = std::make_shared<LocalJavaObject>(JavaClass::adapter);
    const auto getter = [&](const char* method, auto get) {
        adapter->Define<JavaRef>(method, [get](const JavaRef&) { return get(); });
    };
    getter("IsWifiOpen", Machine::IsWifiOn);
    getter("GetVersionName", [] { return GetSettings().version; });
    getter("GetDeviceDetail", DeviceDetail);
    getter("GetClientDeviceInfo", ClientDeviceInfo);
    getter("GetDeviceTotalMemory", [] { return std::int64_t{GetDeviceFacts().systemMemoryMb} << 20; });
    getter("GetDeviceID", [&files] {
        const Text id = Machine::Id();
        return id.empty() ? files.Id("adapter.deviceId") : id;
    });

    adapter->Define<JavaRef, Text>(
        "StartUpdateApk", [&download](const JavaRef&, const Text& url) { return download.Start(url); });

    const auto passThrough = [&](const char* method, const char* journal) {
        adapter->Define<JavaRef, Text, Text>(
            method, [&files, journal](const JavaRef&, const Text& function, const Text& parameters) {
                files.Append(journal, {{"call", function}, {"parameters", parameters}});
                return Text();
            });
    };
    passThrough("LoginSDKCall", "login");
    passThrough("AFSDKCall", "attribution");
    return adapter;
}

JavaRef MakeLoginSdk(ServiceFiles& files) {
    const auto record = [&files](const char* call, const Json& members, const JavaValue& bundle) {
        Json line{{"call", call}};
        line.update(members);
        line["values"] = BundleToJson(bundle);
        files.Append("login", line);
        return JavaNull();
    };
    const auto sdk = std::make_shared<LocalJavaObject>(JavaClass::loginSdk);
    sdk->Define<Text, JavaValue>("trackEvent", [record](const Text& event, const JavaValue& bundle) {
        return record("trackEvent", {{"event", event}}, bundle);
    });
    sdk->Define<Text, JavaValue>("trackPurchaseEvent", [record](const Text& json, const JavaValue& bundle) {
        return record("trackPurchaseEvent", {{"json", json}}, bundle);
    });
    sdk->Define<Text, double, Text, JavaValue>(
        "trackPurchaseEvent",
        [record](const Text& orderId, double amount, const Text& currency, const JavaValue& bundle) {
            return record("trackPurchaseEvent",
                          {{"orderId", orderId}, {"amount", amount}, {"currency", currency}}, bundle);
        });
    return sdk;
}

}  // namespace

DesktopJavaBridge::DesktopJavaBridge(ServiceFiles& files, const std::filesystem::path& downloadFolder)
    : m_download(downloadFolder), m_activity(MakeActivity()) {
    AddClass(JavaClass::adapter).Define<>("Instance", [adapter = MakeAdapter(files, m_download)] {
        return adapter;
    });
    AddClass(JavaClass::loginSdk).Define<>("Instance", [sdk = MakeLoginSdk(files)] { return sdk; });
    // A desktop keeps no index of pictures that would have to hear of a new one.
    AddClass(JavaClass::mediaScanner)
        .Define<JavaRef, std::vector<Text>, JavaValue, JavaValue>("scanFile",
                                                                  [](const auto&...) { return JavaNull(); });
}

JavaValue DesktopJavaBridge::InvokeStatic(const std::string& className, const std::string& method,
                                          const JavaArguments& arguments) {
    const auto found = m_classes.find(className);
    if (found == m_classes.end()) throw JavaError("there is no Java class " + className + " to call");
    return found->second.Invoke(method, arguments);
}

JavaRef DesktopJavaBridge::New(const std::string& className) {
    if (className != JavaClass::bundle) throw JavaError("there is no Java class " + className + " to create");
    return std::make_shared<Bundle>();
}

LocalJavaObject& DesktopJavaBridge::AddClass(const std::string& className) {
    return m_classes.try_emplace(className, className).first->second;
}

}  // namespace Platform
