#include "platform/device/service_settings.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/json.h"
#include "platform/engine/services.h"
#include "platform/engine/settings.h"

namespace Platform {
namespace {

[[noreturn]] void Reject(std::string_view member, std::string_view reason) {
    throw JsonError(fmt::format("settings.json: \"{}\": {}", member, reason));
}

template <typename T>
T Read(std::string_view service, std::string_view name) {
    const Json& section = GetSettings().Section("services");
    if (!section.is_object()) Reject("services", "expected an object");
    T value{};
    try {
        if (const Json* const members = FindField(section, service)) ReadField(*members, name, value);
    } catch (const JsonError& error) {
        Reject(fmt::format("services.{}", service), error.what());
    }
    return value;
}

}  // namespace

ServiceKeys::ServiceKeys()
    : analyticsProjectId(ReadServiceText("analytics", "projectId")),
      analyticsDebugProjectId(ReadServiceText("analytics", "debugProjectId")),
      analyticsServerUrl(ReadServiceText("analytics", "serverUrl")),
      attributionDeveloperKey(ReadServiceText("attribution", "devKey")),
      attributionAppId(ReadServiceText("attribution", "appId")),
      attributionInviteTemplate(ReadServiceText("attribution", "inviteTemplate")),
      attributionDebug(Read<bool>("attribution", "debug")),
      crashAndroidId(ReadServiceText("crashReports", "androidId")),
      crashAndroidKey(ReadServiceText("crashReports", "androidKey")),
      crashIosId(ReadServiceText("crashReports", "iosId")),
      crashIosKey(ReadServiceText("crashReports", "iosKey")),
      consentTestDeviceIds(Read<std::vector<std::string>>("consent", "testDeviceIds")) {}

const ServiceKeys& GetServiceKeys() {
    return GetServices().GetOrCreate<ServiceKeys>();
}

std::string ReadServiceText(std::string_view service, std::string_view name) {
    return Read<std::string>(service, name);
}

int ReadServiceChoice(std::string_view service, std::string_view name,
                      std::initializer_list<std::string_view> choices) {
    const std::string text = ReadServiceText(service, name);
    if (text.empty()) return 0;
    const auto* const found = std::ranges::find(choices, text);
    if (found == choices.end()) {
        Reject(fmt::format("services.{}", service),
               fmt::format(R"("{}": expected one of "{}")", name, fmt::join(choices, R"(", ")")));
    }
    return static_cast<int>(found - choices.begin()) + 1;
}

}  // namespace Platform
