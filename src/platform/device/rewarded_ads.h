// Video ads that reward the player for watching. Call these on the main thread. They may call back on any,
// but not while holding a lock that their own operations take.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct AdError {
    std::string message;
    /// The whole error as text.
    std::string description;
};

/// One loaded ad, good for one showing.
class RewardedAd {
public:
    struct Listener {
        std::function<void()> onOpened;
        std::function<void()> onClosed;
        std::function<void(const AdError&)> onFailed;
        std::function<void()> onClicked;
    };
    using RewardHandler = std::function<void(double amount, const std::string& type)>;

    virtual ~RewardedAd() = default;

    /// Before `Show`, with all four handlers.
    virtual void SetListener(Listener listener) = 0;
    virtual bool CanShow() const = 0;
    virtual void Show(RewardHandler onReward) = 0;
    virtual void Destroy() = 0;
};

class RewardedAds {
public:
    /// One of the ad networks that the service draws on.
    struct Adapter {
        std::string name;
        bool ready = false;
    };
    using Initialized = std::function<void(std::vector<Adapter>)>;
    using Loaded = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;

    virtual ~RewardedAds() = default;

    virtual void RaiseEventsOnMainThread() = 0;
    virtual void Initialize(Initialized done) = 0;
    virtual void Load(const std::string& adUnitId, Loaded done) = 0;
};

}  // namespace Platform
