// Ads that show nothing and end as the settings say. They always answer on the main thread, in a later frame.
#pragma once

#include "platform/device/rewarded_ads.h"

namespace Platform {

class DesktopAds final : public RewardedAds {
public:
    enum class Outcome { Unavailable, Rewarded, Skipped, ShowFails, NoFill };

    DesktopAds();

    void RaiseEventsOnMainThread() override {}
    void Initialize(Initialized done) override;
    void Load(const std::string& adUnitId, Loaded done) override;

private:
    Outcome m_outcome;
};

}  // namespace Platform
