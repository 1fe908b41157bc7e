// The entry component of the first scene: it starts the launch and gives it its heartbeat.
#pragma once

#include "platform/engine/component.h"
#include "platform/packages/package_parameters.h"

namespace Patch {

class Main final : public Platform::Component {
public:
    /// Has no effect: a launch always runs in host mode.
    Platform::PlayMode PlayMode = Platform::PlayMode::Host;

private:
    void Start() override;
    void Update() override;
};

}  // namespace Patch
