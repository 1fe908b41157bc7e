// Loads and shows rewarded ads, with one state for each ad unit. It does not ask about consent: that is
// `GoogleMobileAdsConsentController`'s job.
//
// Main thread only. The ads service may call back on any thread, so what it reports goes through a queue that
// the manager drains every frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/action_queue.h"
#include "platform/device/rewarded_ads.h"
#include "platform/engine/component.h"
#include "services/callbacks.h"

namespace Patch {

class AdMobManager final : public Platform::Component {
public:
    /// Made on first use. Threads that ask at the same time get the same one.
    static AdMobManager& Instance();

    /// The units are loaded once the service has started; a failed start is retried. When the service has
    /// started or is starting already, this only registers the units, and `callback` is never called.
    void InitializeAdMobWithPreloadAdIds(const std::vector<std::string>& adUnitids, BoolCallback callback);

    /// Sees to it that the unit has an ad that can be shown. Answers false at once while a load is under way
    /// or the unit's ad is on screen: that ad is let go only once it closes.
    void PreloadAd(const std::string& adUnitId, BoolCallback callback);
    /// The same, but content with any ad that the unit holds.
    void LoadOnDemand(const std::string& adUnitId, BoolCallback callback);
    /// These two only look: a unit they are asked about is not registered for loading.
    bool IsAdPreloading(const std::string& adUnitId) const;
    bool IsAdCanShow(const std::string& adUnitId) const;

    /// `startCallback` hears whether an ad opened; if none was ready, what is missing is set in motion for
    /// the next try. `finishCallback` hears, when the ad closes, whether the reward was earned. While the
    /// unit is showing an ad, neither is called.
    void ShowAd(const std::string& adUnitId, BoolCallback startCallback, BoolCallback finishCallback);

protected:
    void Update() override;

private:
    static constexpr int MAX_INIT_RETRY = 5;

    /// Belongs to one ad, and is set from whichever thread brings its reward. Were the reward queued, one
    /// that arrives just behind the close would be lost.
    using RewardFlag = std::shared_ptr<std::atomic<bool>>;

    struct AdLoadState {
        bool CanShow() const { return adInstance && adInstance->CanShow(); }

        std::shared_ptr<Platform::RewardedAd> adInstance;
        std::int32_t currentRetryCount = 0;
        bool isPreloading = false;
        bool isShowing = false;
        /// Present together with `adInstance`.
        RewardFlag isRewarded;
        /// Whether it is loaded as soon as the service has started.
        bool needPreload = false;
    };

    /// Any thread.
    static void Enqueue(std::function<void()> action);
    /// A callback for any thread that queues `(this->*handler)(bound..., arguments...)`.
    template <typename Handler, typename... Bound>
    auto Queued(Handler handler, Bound... bound);

    AdLoadState& RegisterAdUnit(const std::string& adUnitId, bool needPreload);
    AdLoadState& GetOrRegisterAdState(const std::string& adUnitId) { return RegisterAdUnit(adUnitId, true); }

    void InitializeAdMob(BoolCallback callback);
    void OnInitialized(const BoolCallback& callback,
                       const std::vector<Platform::RewardedAds::Adapter>& adapters);
    Platform::Routine RetryInitialize();
    void PreloadPriorityAds();

    Platform::Routine LoadAdWithRetry(std::string adUnitId, BoolCallback callback);
    Platform::Routine LoadAdRoutine(std::string adUnitId);
    void OnLoaded(const std::string& adUnitId, const std::shared_ptr<Platform::Operation>& load,
                  const std::shared_ptr<Platform::RewardedAd>& ad,
                  const std::optional<Platform::AdError>& error);
    void RegisterAdHandlers(const std::string& adUnitId, const std::shared_ptr<Platform::RewardedAd>& ad);
    bool Holds(const std::string& adUnitId, const std::weak_ptr<Platform::RewardedAd>& ad) const;

    void ExecuteAdShow(const std::string& adUnitId);
    void OnAdOpened(const std::string& adUnitId, const std::weak_ptr<Platform::RewardedAd>& ad);
    void OnAdClosed(const std::string& adUnitId, const std::weak_ptr<Platform::RewardedAd>& ad);
    void OnAdFailed(const std::string& adUnitId, const std::weak_ptr<Platform::RewardedAd>& ad,
                    const Platform::AdError& error);
    void OnAdClicked(const std::string& adUnitId);
    void HandleAdFailure(const std::string& adUnitId);
    void DestroyAd(const std::string& adUnitId);

    static inline Platform::Handle<AdMobManager> _instance;
    static inline std::mutex Lock;
    static inline Platform::ActionQueue _executionQueue;

    std::int32_t _maxRetryCount = 1;
    float _initialRetryDelay = 2;
    bool _isInitialized = false;
    bool _isInitializing = false;
    std::int32_t _initRetryCount = 0;
    float _initRetryDelay = 2;
    /// In the order of registration. A state never moves or goes away, so a routine may hold on to one.
    std::deque<std::pair<std::string, AdLoadState>> _adStates;
    std::map<std::string, BoolCallback> _startCallbacks;
    std::map<std::string, BoolCallback> _finishCallbacks;
};

}  // namespace Patch
