// The section "services" of the settings; docs/services.md lists its members. Main thread only.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

/// The ids and keys of the outside services. What the settings leave out is empty. Never log them.
struct ServiceKeys {
    /// Throws `JsonError` for a wrong value.
    ServiceKeys();

    std::string analyticsProjectId;
    std::string analyticsDebugProjectId;
    std::string analyticsServerUrl;

    std::string attributionDeveloperKey;
    std::string attributionAppId;
    std::string attributionInviteTemplate;
    bool attributionDebug = false;

    std::string crashAndroidId;
    std::string crashAndroidKey;
    std::string crashIosId;
    std::string crashIosKey;

    std::vector<std::string> consentTestDeviceIds;
};

/// Read on first use.
const ServiceKeys& GetServiceKeys();

// These read "services.<service>.<name>". A wrong value throws `JsonError` with one line that names the
// member and does not quote it.

/// Empty when it is missing.
std::string ReadServiceText(std::string_view service, std::string_view name);
/// 0 when it is missing, otherwise its place among `choices`, counted from 1.
int ReadServiceChoice(std::string_view service, std::string_view name,
                      std::initializer_list<std::string_view> choices);

}  // namespace Platform
