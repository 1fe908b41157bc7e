// The crash reporter's ids and keys, from the settings. As a component it does nothing. Main thread only.
#pragma once

#include <string>

#include "platform/device/service_settings.h"
#include "platform/engine/component.h"

class BuglyInitialization final : public Platform::Component {
public:
    static const std::string& AndroidBuglyID() { return Platform::GetServiceKeys().crashAndroidId; }
    static const std::string& AndroidBuglyKey() { return Platform::GetServiceKeys().crashAndroidKey; }
    static const std::string& IOSBuglyID() { return Platform::GetServiceKeys().crashIosId; }
    static const std::string& IOSBuglyKey() { return Platform::GetServiceKeys().crashIosKey; }
};
