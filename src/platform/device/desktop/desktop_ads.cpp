#include "platform/device/desktop/desktop_ads.h"

#include <utility>

#include "platform/device/service_settings.h"
#include "platform/engine/main_thread.h"

namespace Platform {
namespace {

using Outcome = DesktopAds::Outcome;

class DesktopAd final : public RewardedAd {
public:
    explicit DesktopAd(Outcome outcome) : m_outcome(outcome) {}

    void SetListener(Listener listener) override { m_listener = std::move(listener); }
    bool CanShow() const override { return !m_spent; }
    void Destroy() override { m_spent = true; }

    void Show(RewardHandler onReward) override {
        const Outcome outcome = std::exchange(m_spent, true) ? Outcome::ShowFails : m_outcome;
        GetMainThread()->Post([outcome, listener = m_listener, onReward = std::move(onReward)] {
            if (outcome == Outcome::ShowFails) {
                listener.onFailed({"The ad could not be shown", "The settings make this ad fail"});
                return;
            }
            listener.onOpened();
            if (outcome == Outcome::Rewarded) onReward(1, "reward");
            listener.onClosed();
        });
    }

private:
    Outcome m_outcome;
    Listener m_listener;
    bool m_spent = false;
};

}  // namespace

DesktopAds::DesktopAds()
    : m_outcome(
          Outcome{ReadServiceChoice("ads", "outcome", {"rewarded", "skipped", "showFails", "noFill"})}) {}

void DesktopAds::Initialize(Initialized done) {
    GetMainThread()->Post([this, done = std::move(done)] {
        done({Adapter{.name = "desktop", .ready = m_outcome != Outcome::Unavailable}});
    });
}

void DesktopAds::Load(const std::string& /*adUnitId*/, Loaded done) {
    GetMainThread()->Post([this, done = std::move(done)] {
        if (m_outcome == Outcome::Unavailable) {
            done(nullptr, AdError{"Ads are unavailable", " (Unavailable)"});
        } else if (m_outcome == Outcome::NoFill) {
            done(nullptr, AdError{"There is no ad to show", " (NoFill)"});
        } else {
            done(std::make_shared<DesktopAd>(m_outcome), std::nullopt);
        }
    });
}

}  // namespace Platform
