/*
 * Takes rewarded ads through start, load, show and release. Callbacks built by `Queued` put the
 * service's answers in a shared queue, and `Update` runs them, so the handlers change the unit
 * states on the main thread. A load goes from `PreloadAd` through `LoadAdWithRetry` to
 * `LoadAdRoutine`, which sleeps on an `Operation` until `OnLoaded` settles it. A show begins in
 * `ExecuteAdShow` and ends in `OnAdClosed` or `OnAdFailed`, both of which release the ad with
 * `DestroyAd`. The reward alone bypasses the queue, through an atomic flag that belongs to the ad.
 */
#include "services/ad_mob_manager.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/device/properties.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/services.h"
#include "services/persistent_component.h"

using namespace Platform;

namespace Patch {
namespace {

const bool registered = RegisterComponent<AdMobManager>("AdMobManager");

constexpr const char* ownAdapterName = "com.google.ads.mediation.admob.AdMobAdapter";

// By value, because a stored callback may replace itself while it runs.
void Report(BoolCallback callback, bool result) {
    // Callers such as `PreloadPriorityAds` pass null for "nobody listens", and calling an empty
    // `std::function` would throw.
    if (callback) callback(result);
}

// Doubles the delay for each earlier failure: a first delay of 2 gives 2, 4 and 8 seconds for 0, 1
// and 2 failures.
float Backoff(float firstDelay, int failures) {
    return std::ldexp(firstDelay, failures);
}

}  // namespace

AdMobManager& AdMobManager::Instance() {
    // The lock covers both the test and the creation; otherwise two threads could each find no
    // manager and each make one.
    const std::lock_guard lock(Lock);
    if (!_instance) _instance = FindOrCreatePersistent<AdMobManager>("AdMobManager");
    return *_instance;
}

void AdMobManager::Enqueue(std::function<void()> action) {
    _executionQueue.Enqueue(std::move(action));
}

void AdMobManager::Update() {
    _executionQueue.Drain();
}

template <typename Handler, typename... Bound>
auto AdMobManager::Queued(Handler handler, Bound... bound) {
    // The arguments are copied into the action, because what the service passed by reference may
    // be gone when the queue is drained. The manager is held by a handle that is tested at that
    // moment, so an answer that outlasts it is dropped.
    return [self = Handle<AdMobManager>(this), handler, bound...](const auto&... arguments) {
        Enqueue([self, handler, bound..., arguments...] {
            if (self) std::invoke(handler, *self, bound..., arguments...);
        });
    };
}

// `needPreload` counts only for a unit that is new; a known unit keeps its state and its flag.
AdMobManager::AdLoadState& AdMobManager::RegisterAdUnit(const std::string& adUnitId, bool needPreload) {
    AddIfMissing(_adStates, adUnitId, {.needPreload = needPreload});
    return *FindValue(_adStates, adUnitId);
}

// Starting the service

void AdMobManager::InitializeAdMobWithPreloadAdIds(const std::vector<std::string>& adUnitids,
                                                   BoolCallback callback) {
    // Registration comes first because `PreloadPriorityAds` walks the units that are known when
    // the service has started.
    for (const std::string& adUnitId : adUnitids) RegisterAdUnit(adUnitId, true);
    InitializeAdMob(std::move(callback));
}

void AdMobManager::InitializeAdMob(BoolCallback callback) {
    if (_isInitialized || _isInitializing) return;
    GetServices().Get<RewardedAds>().Initialize(Queued(&AdMobManager::OnInitialized, std::move(callback)));
    // Setting this after the call cannot overwrite the answer: `OnInitialized` waits in the queue
    // until a later drain, even if the service answers from within `Initialize`.
    _isInitializing = true;
}

void AdMobManager::OnInitialized(const BoolCallback& callback,
                                 const std::vector<RewardedAds::Adapter>& adapters) {
    // One ready adapter of any name is enough to count as started. If the own adapter is not ready
    // but another is, the log says "False,True" and loading begins. An empty list is a failure.
    bool someReady = false;
    bool admobReady = false;
    for (const auto& [name, ready] : adapters) {
        Log::Info("AdMob Adapter: {} {}", name, ready ? "is initialized." : "not ready.");
        someReady |= ready;
        admobReady |= ready && name == ownAdapterName;
    }
    _isInitializing = false;
    _isInitialized = someReady;
    Log::Info("AdMob init callback  {},{}", admobReady ? "True" : "False", someReady ? "True" : "False");

    if (_isInitialized) {
        Log::Info("AdMob init success  ");
        Report(callback, true);
        PreloadPriorityAds();
    } else {
        // Reported before the next retry starts, because the callback of a retry raises
        // `_initRetryCount`, from which the new routine works out its delay.
        Report(callback, false);
        Log::Error("AdMob init failed ");
        StartRoutine(RetryInitialize());
    }
}

// Every failure starts another of these beside those that are running. They share the count.
Routine AdMobManager::RetryInitialize() {
    // The count rises with failed retries, not with the first failure. Counts 0 to 4 give waits of
    // 2, 4, 8, 16 and 32 seconds, and a count of 5 ends the loop.
    while (_initRetryCount < MAX_INIT_RETRY && !_isInitialized) {
        const float delay = Backoff(_initRetryDelay, _initRetryCount);
        Log::Info("AdMob wait {} second,try init again...", delay);
        co_await WaitRealSeconds(delay);
        // While another start is under way this call returns at once and leaves the count alone.
        // Capturing `this` is enough, since `OnInitialized` calls the callback and is itself run
        // only while the manager exists.
        InitializeAdMob([this](bool succeeded) { _initRetryCount += succeeded ? 0 : 1; });
    }
    if (!_isInitialized) Log::Error("AdMob util max Try Count {}\uFFFD\uFFFDinit failed", MAX_INIT_RETRY);
}

void AdMobManager::PreloadPriorityAds() {
    // These units are all registered already, so `PreloadAd` adds nothing to the list during the
    // walk.
    for (const auto& [adUnitId, state] : _adStates) {
        if (state.needPreload) PreloadAd(adUnitId, nullptr);
    }
}

// Loading

void AdMobManager::PreloadAd(const std::string& adUnitId, BoolCallback callback) {
    const AdLoadState& state = GetOrRegisterAdState(adUnitId);
    if (state.isPreloading || state.isShowing) {
        Report(callback, false);
    } else if (state.CanShow()) {
        Report(callback, true);
    } else {
        // Also reached when the unit holds an ad that can no longer be shown; the first attempt
        // then destroys it.
        StartRoutine(LoadAdWithRetry(adUnitId, std::move(callback)));
    }
}

void AdMobManager::LoadOnDemand(const std::string& adUnitId, BoolCallback callback) {
    // Unlike `PreloadAd`, this does not ask `CanShow()`: an ad that is on screen or can no longer
    // be shown also answers true.
    if (GetOrRegisterAdState(adUnitId).adInstance) {
        Report(callback, true);
    } else {
        PreloadAd(adUnitId, std::move(callback));
    }
}

bool AdMobManager::IsAdPreloading(const std::string& adUnitId) const {
    const AdLoadState* const state = FindValue(_adStates, adUnitId);
    return state && state->isPreloading;
}

bool AdMobManager::IsAdCanShow(const std::string& adUnitId) const {
    const AdLoadState* const state = FindValue(_adStates, adUnitId);
    return state && state->CanShow();
}

// The id is taken by value because the routine outlives the call; a reference could dangle after
// the first wait.
Routine AdMobManager::LoadAdWithRetry(std::string adUnitId, BoolCallback callback) {
    AdLoadState& state = GetOrRegisterAdState(adUnitId);
    if (state.isShowing) {
        // Each attempt begins by letting the unit's ad go, which must not happen to one on screen.
        Report(callback, false);
        co_return;
    }
    state.isPreloading = true;
    for (state.currentRetryCount = 0; state.currentRetryCount < _maxRetryCount; ++state.currentRetryCount) {
        // Empties the unit, so that an ad found after the wait can only come from this attempt.
        DestroyAd(adUnitId);
        co_await LoadAdRoutine(adUnitId);
        if (state.adInstance) break;

        // The wait follows the last failure too. With `_maxRetryCount` at 1 there is one attempt,
        // and the callback hears false 2 seconds after it failed; until then the unit counts as
        // preloading.
        const float delay = Backoff(_initialRetryDelay, state.currentRetryCount);
        Log::Info("AdMob {} wait {} second,and try...", adUnitId, delay);
        co_await WaitRealSeconds(delay);
    }
    // Cleared before the report, so that a callback which asks for another load is not turned
    // away.
    state.isPreloading = false;
    Report(callback, state.adInstance != nullptr);
}

Routine AdMobManager::LoadAdRoutine(std::string adUnitId) {
    // Shared between this routine and the queued answer, so it lives until both are done with it.
    const auto load = std::make_shared<Operation>();
    GetServices().Get<RewardedAds>().Load(adUnitId, Queued(&AdMobManager::OnLoaded, adUnitId, load));
    co_await load;
    if (load->Succeeded()) {
        Log::Info("AdMob {} ad load completed", adUnitId);
    } else {
        Log::Error("AdMob {} ad load failed", adUnitId);
    }
}

void AdMobManager::OnLoaded(const std::string& adUnitId, const std::shared_ptr<Operation>& load,
                            const std::shared_ptr<RewardedAd>& ad, const std::optional<AdError>& error) {
    if (error) Log::Error("AdMob {} error={}{} ", adUnitId, error->message, error->description);
    if (error || !ad) {
        load->Fail("no ad was loaded");
        return;
    }
    AdLoadState& state = RegisterAdUnit(adUnitId, false);
    state.adInstance = ad;
    // A new flag for each ad: a late reward for an earlier ad still writes to that ad's flag and
    // cannot mark this one as earned.
    state.isRewarded = std::make_shared<std::atomic<bool>>(false);
    RegisterAdHandlers(adUnitId, ad);
    // Comes last, because it lets the waiting routine go on, which then looks for `adInstance`.
    load->Succeed();
}

// The opening, the close and the failure carry their ad, so that those of an ad that the unit has let go
// (after a failed show) neither report the start of the next ad's show, nor end it, nor let that ad go too.
// The ad is held weakly: its listener is its own.
void AdMobManager::RegisterAdHandlers(const std::string& adUnitId, const std::shared_ptr<RewardedAd>& ad) {
    const std::weak_ptr<RewardedAd> thisAd = ad;
    ad->SetListener({.onOpened = Queued(&AdMobManager::OnAdOpened, adUnitId, thisAd),
                     .onClosed = Queued(&AdMobManager::OnAdClosed, adUnitId, thisAd),
                     .onFailed = Queued(&AdMobManager::OnAdFailed, adUnitId, thisAd),
                     .onClicked = Queued(&AdMobManager::OnAdClicked, adUnitId)});
}

bool AdMobManager::Holds(const std::string& adUnitId, const std::weak_ptr<RewardedAd>& ad) const {
    const AdLoadState* const state = FindValue(_adStates, adUnitId);
    const std::shared_ptr<RewardedAd> alive = ad.lock();
    // `alive` must be tested as well: an expired ad locks to null, which would otherwise equal the
    // null of a unit that holds no ad.
    return state && alive && state->adInstance == alive;
}

// Showing

void AdMobManager::ShowAd(const std::string& adUnitId, BoolCallback startCallback,
                          BoolCallback finishCallback) {
    const AdLoadState& state = GetOrRegisterAdState(adUnitId);
    // Returns before the callbacks are stored, so the show in progress keeps its own.
    if (state.isShowing) {
        Log::Info("AdMob {} is playing", adUnitId);
        return;
    }
    _startCallbacks[adUnitId] = startCallback;
    _finishCallbacks[adUnitId] = std::move(finishCallback);

    if (!_isInitialized) {
        Log::Warning("AdMob not initialiazd, try init ");
        Report(startCallback, false);
        // Once the service has started, `PreloadPriorityAds` loads this unit as well if the lookup
        // above was what registered it, since that sets `needPreload`.
        InitializeAdMob(nullptr);
    } else if (state.CanShow()) {
        ExecuteAdShow(adUnitId);
    } else {
        Log::Info("AdMob {} Cannot ShowAd\uFFFD\uFFFDimmediate Load ", adUnitId);
        Report(startCallback, false);
        // A second routine for the unit would begin by destroying the ad that the first may just
        // have loaded.
        if (!state.isPreloading) StartRoutine(LoadAdWithRetry(adUnitId, nullptr));
    }
}

void AdMobManager::ExecuteAdShow(const std::string& adUnitId) {
    AdLoadState& state = GetOrRegisterAdState(adUnitId);
    // The listener holds its own reference to the flag, so it stays valid after `DestroyAd` has
    // dropped the unit's.
    state.adInstance->Show([adUnitId, isRewarded = state.isRewarded](double amount, const std::string& type) {
        *isRewarded = true;
        Log::Info("AdMob {} send reward: {} {}", adUnitId, amount, type);
    });
    // Set without waiting for the opening, so that a second `ShowAd` is refused from now on. A
    // failure reported during `Show` is queued and so handled after this line.
    state.isShowing = true;
}

void AdMobManager::OnAdOpened(const std::string& adUnitId, const std::weak_ptr<RewardedAd>& ad) {
    if (!Holds(adUnitId, ad)) return;
    Log::Info("AdMob {} ad opened", adUnitId);
    Report(_startCallbacks[adUnitId], true);
}

// Here and after a failure, an exception from the game's callback must not leave the unit showing for good.
void AdMobManager::OnAdClosed(const std::string& adUnitId, const std::weak_ptr<RewardedAd>& ad) {
    if (!Holds(adUnitId, ad)) return;
    // Read before `DestroyAd` drops the flag. It is present here, because `Holds` has found an ad
    // and `OnLoaded` sets the two together.
    const bool rewarded = *GetOrRegisterAdState(adUnitId).isRewarded;
    // The unit still counts as showing during the callback: a `ShowAd` from there is ignored and a
    // `PreloadAd` answers false.
    Log::Guard("an ad's finish callback", [&] { Report(_finishCallbacks[adUnitId], rewarded); });
    Log::Info("AdMob {} ad closed", adUnitId);
    DestroyAd(adUnitId);
}

void AdMobManager::OnAdFailed(const std::string& adUnitId, const std::weak_ptr<RewardedAd>& ad,
                              const AdError& error) {
    if (!Holds(adUnitId, ad)) return;
    Log::Error("AdMob {} ad show failed: {}", adUnitId, error.description);
    // The finish callback is not called for a failed show.
    Log::Guard("an ad's start callback", [&] { Report(_startCallbacks[adUnitId], false); });
    HandleAdFailure(adUnitId);
}

void AdMobManager::OnAdClicked(const std::string& adUnitId) {
    Log::Info("AdMob {}  ad clicked", adUnitId);
}

void AdMobManager::HandleAdFailure(const std::string& adUnitId) {
    // Must precede the reload, which gives up on a unit that is still marked as showing.
    DestroyAd(adUnitId);
    // The count is left from the load that brought the ad. A load that succeeded at once leaves 0,
    // and 0 < 1 starts a new one.
    if (GetOrRegisterAdState(adUnitId).currentRetryCount < _maxRetryCount) {
        StartRoutine(LoadAdWithRetry(adUnitId, nullptr));
    } else {
        Log::Error("AdMob {} loadTry times max\uFFFD\uFFFDstop load ad", adUnitId);
    }
}

void AdMobManager::DestroyAd(const std::string& adUnitId) {
    AdLoadState& state = GetOrRegisterAdState(adUnitId);
    // Does nothing for a unit without an ad, so each load attempt may call it. `isPreloading` and
    // the retry count stay as they are, because they belong to the routine that is loading.
    if (const auto ad = std::exchange(state.adInstance, nullptr)) ad->Destroy();
    state.isRewarded = nullptr;
    state.isShowing = false;
}

}  // namespace Patch
