// Answers the lower layers' questions from the launch controller and the root component.
#pragma once

#include "launch/base/launch_host.h"
#include "launch/flow/app_launch_manager.h"
#include "launch/flow/patch_client.h"

namespace Patch {

// Keeps no state and looks up the controller or the component in each call, so it can be asked
// while the launch data or the component is absent. The numbers then fall back to 0 and the
// actions do nothing.
class RunningLaunch final : public LaunchHost {
public:
    std::int64_t TotalDownloadBytes() const override {
        const auto data = AppLaunchManager::Instance()->GetPatchDataObj();
        return data ? data->totalDownloadBytes() : 0;
    }
    std::string DefaultPackageVersion() const override {
        return AppLaunchManager::Instance()->GetDefaultPackageVersion();
    }

    // With no component the answer is 0, the index of OrviHigh, not the Default value of -1.
    int CommonQualityLevel() const override {
        const auto client = PatchClient::Instance();
        return client ? client->GetCommonQualityLevel() : 0;
    }
    void SetStepName(const std::string& name) override {
        if (const auto client = PatchClient::Instance()) client->currentStepName = name;
    }
    void PushCameraStack(Platform::Camera& camera) override {
        if (const auto client = PatchClient::Instance()) client->PushCameraStack(camera);
    }
};

}  // namespace Patch
