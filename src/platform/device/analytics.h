// Product analytics: named events with properties. Main thread only.
#pragma once

#include <string>

#include "platform/device/properties.h"

namespace Platform {

class SceneObject;

/// No operation throws or blocks. Events that are tracked before `Start` are held until then.
class Analytics {
public:
    /// Events that the service can send by itself.
    enum AutoEvent : unsigned { AppStart = 1, AppEnd = 2, AppInstall = 32 };

    virtual ~Analytics() = default;

    /// In normal mode and the device's own time zone. The service puts its component on `host`.
    virtual void Start(SceneObject& host, const std::string& projectId, const std::string& serverUrl) = 0;
    /// After `Start`, with a combination of `AutoEvent` bits.
    virtual void EnableAutoEvents(unsigned mask) = 0;
    virtual void SetLogging(bool enabled) = 0;

    /// Adds to, or replaces among, the properties that every later event carries.
    virtual void SetSuperProperties(const Properties& properties) = 0;
    virtual void Track(const std::string& event, const Properties& properties) = 0;
    /// Sends the event unless this device has sent it before.
    virtual void TrackFirstTime(const std::string& event) = 0;

    // Both stay the same from run to run.
    virtual std::string DistinctId() = 0;
    virtual std::string DeviceId() = 0;
    /// What the service itself adds to every event.
    virtual Properties PresetProperties() = 0;
};

}  // namespace Platform
