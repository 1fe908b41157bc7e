// A store review that shows nothing and ends as the settings say, in a later frame. Main thread only.
#pragma once

#include "platform/device/store_review.h"

namespace Platform {

class DesktopReview final : public StoreReview {
public:
    DesktopReview();

    std::shared_ptr<FlowRequest> RequestFlow() override;
    std::shared_ptr<Operation> LaunchFlow(const std::string& reviewInfo) override;

private:
    enum class Outcome { Unavailable, Launched, LaunchFails };

    Outcome m_outcome;
};

}  // namespace Platform
