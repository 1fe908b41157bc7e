// The only way upwards: what the lower layers need of the launch controller and the root component.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/services.h"

namespace Platform {
class Camera;
}

namespace Patch {

/// launch/flow provides the real one as a service. This base answers for a process with no launch in it.
class LaunchHost {
public:
    static LaunchHost& Get() { return Platform::GetServices().GetOrCreate<LaunchHost>(); }

    virtual ~LaunchHost() = default;

    /// The planned download; 0 once the controller has stopped.
    virtual std::int64_t TotalDownloadBytes() const { return 0; }
    virtual std::string DefaultPackageVersion() const { return {}; }
    virtual int CommonQualityLevel() const { return 0; }

    virtual void SetStepName(const std::string& /*name*/) {}
    virtual void PushCameraStack(Platform::Camera& /*camera*/) {}
};

}  // namespace Patch
