// The commands of `NativeUtils::CallFunction`.
#include <algorithm>
#include <array>
#include <stdexcept>

#include "launch/base/client_config.h"
#include "platform/core/log.h"
#include "platform/engine/quality.h"
#include "services/ad_mob_manager.h"
#include "services/apps_flyer_object_script.h"
#include "services/firebase_sdk_util.h"
#include "services/google_mobile_ads_consent_controller.h"
#include "services/in_application_review_util.h"
#include "services/native_utils.h"
#include "services/sdk_util.h"

using namespace Platform;

namespace Patch::NativeUtils {
namespace {

/// The caller's arguments, numbered from 1. One of the wrong type throws.
class Arguments {
public:
    // Keeps pointers to the caller's arguments, not copies, so the object must not outlive the
    // `CallFunction` call that makes it.
    explicit Arguments(std::array<const std::any*, 3> values) : m_values(values) {}

    std::string Text(int number) const {
        // A string literal arrives in the `std::any` as `const char*`, not as `std::string`, so
        // that type is tried first. A null pointer gives an empty text, since a `std::string` must
        // not be built from null.
        const auto* const literal = std::any_cast<const char*>(&At(number));
        if (!literal) return Optional<std::string>(number, "a text");
        return *literal ? *literal : "";
    }
    TextPairs Map(int number) const { return Optional<TextPairs>(number, "a TextPairs"); }
    BoolCallback Callback(int number) const { return Optional<BoolCallback>(number, "a BoolCallback"); }
    ReviewCallback Review(int number) const { return Optional<ReviewCallback>(number, "a ReviewCallback"); }
    // The one type with no default: an empty argument throws here, where the others fall back to
    // an empty value.
    float Float(int number) const { return Required<float>(number, "a float"); }

private:
    // Number 1 is index 0. `at` checks the range, so 0 or 4 throws `std::out_of_range`.
    const std::any& At(int number) const { return *m_values.at(number - 1); }

    template <typename T>
    T Required(int number, const char* kind) const {
        // The cast matches the exact type and converts nothing: a `double` of 1.0 or an `int` of 1
        // is no `float`, and gives "param1 must be a float".
        if (const T* const value = std::any_cast<T>(&At(number))) return *value;
        throw std::invalid_argument(fmt::format("param{} must be {}", number, kind));
    }

    template <typename T>
    T Optional(int number, const char* kind) const {
        // An empty argument and a `nullptr` both count as absent and give an empty text, map or
        // callback. Any other type still goes to `Required`, which throws if it does not match.
        const bool absent = !At(number).has_value() || At(number).type() == typeid(std::nullptr_t);
        return absent ? T() : Required<T>(number, kind);
    }

    std::array<const std::any*, 3> m_values;
};

using Args = const Arguments&;

// One entry of the command table. The constructor wraps bodies of different shapes in a single
// `run` signature, so that `CallFunction` can treat them alike.
struct Command {
    /// `body` takes the arguments, or nothing. If it gives no result, the command's is true.
    template <typename Body>
    Command(const char* commandName, const char* line, Body body) : name(commandName), logLine(line) {
        run = [body]([[maybe_unused]] Args args) -> std::any {
            // Tested first because the next test calls the body without arguments, which would not
            // compile for a body that needs them. Whatever such a body returns is dropped.
            if constexpr (std::is_invocable_v<Body, Args>) {
                body(args);
                return true;
            } else if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
                body();
                return true;
            } else {
                // The result's own type ends up in the `std::any`, so a body must return exactly
                // the `bool` or `std::string` that callers cast to.
                return body();
            }
        };
    }

    // Refers to the name without copying it, as `logLine` does, so both must outlive the entry;
    // string literals do.
    std::string_view name;
    /// Logged before it runs; null for none.
    const char* logLine;
    std::function<std::any(Args)> run;
};

void SetUIRenderFactor(Args args) {
    // Throws before anything is changed, so a wrong argument leaves the scale as it was.
    const float factor = args.Float(1);
    Log::Info("UIRenderFactor:{}", factor);
    GetQuality().uiRenderScale = factor;
}

bool IsAdOpen() {
    // The guard in `CallFunction` turns this into an empty result, which the caller can tell apart
    // from false.
    if (!ClientConfig::Instance) throw std::runtime_error("the client configuration is not loaded");
    return ClientConfig::Instance->IsAdOpen;
}

// The numbers passed to `Text`, `Callback` and the rest are the positions of `CallFunction`'s
// parameters. Names must be unique, since the search stops at the first match. For a command that
// takes a callback, true means only that the request was made; the outcome comes through the
// callback.
const Command commands[] = {
    {"NativeFacebookShare", "_NativeFacebookShare4", [](Args a) { NativeFacebookSharePhoto(a.Text(1)); }},
    {"TrackEvent", "_TrackEvent4", [](Args a) { TrackEvent(a.Text(1)); }},
    {"initDorAdiSDK", "_initDorAdiSDK", [](Args a) { initDorAdiSDK(a.Text(1)); }},
    {"OpenInAppReview", "InApplicationReviewUtil.OpenReview()",
     [](Args a) { InApplicationReviewUtil::OpenReview(a.Review(1)); }},
    {"GenerateShareGameLink", "GenerateShareGameLink",
     [](Args a) { SDKUtil::GenerateShareGameLink(a.Map(1)); }},
    {"GetAFDeepLinkUrl", "GetAFDeepLinkUrl", AppsFlyerObjectScript::GetAFDeepLinkUrl},

    {"AdMobInit", "AdMobInit", [] { GoogleMobileAdsConsentController::Instance().initObj(); }},
    {"AdMobShowAd", "AdMobShowAd",
     [](Args a) { AdMobManager::Instance().ShowAd(a.Text(1), a.Callback(2), a.Callback(3)); }},
    {"AdMobPreloadAd", "AdMobPreloadAd",
     [](Args a) { AdMobManager::Instance().PreloadAd(a.Text(1), nullptr); }},
    {"AdMobPreloadAdWithCallback", "AdMobPreloadAd",
     [](Args a) { AdMobManager::Instance().PreloadAd(a.Text(1), a.Callback(2)); }},

    {"hasFirebaseMsg", "hasFirebaseMsg", [] { return true; }},
    {"FMsgSubscribeAsync", "FMsgSubscribeAsync",
     [](Args a) { FirebaseSDKUtil::SubscribeAsync(a.Text(1), a.Callback(2)); }},
    {"FMsgUnsubscribeAsync", "FMsgUnsubscribeAsync",
     [](Args a) { FirebaseSDKUtil::UnsubscribeAsync(a.Text(1), a.Callback(2)); }},
    {"GetMessagingToken", "GetMessagingToken", FirebaseSDKUtil::GetMessagingToken},
    {"FMsgGetTokenAsync", "GetTokenAsync", [](Args a) { FirebaseSDKUtil::GetTokenAsync(a.Callback(1)); }},

    {"UIRenderFactor", nullptr, SetUIRenderFactor},
    {"IsAdOpen", nullptr, IsAdOpen},
    {"AFIsSpecialChannel", nullptr, SDKUtil::AFIsSpecialChannel},
    {"AFGetMediaSource", nullptr, SDKUtil::AFGetMediaSource},
    {"AFGetDeepLinkValue", nullptr, SDKUtil::AFGetDeepLinkValue},
};

}  // namespace

std::any CallFunction(const std::string& funcName, const std::any& param1, const std::any& param2,
                      const std::any& param3, const std::any& /*param4*/, const std::any& /*param5*/,
                      const std::any& /*param6*/, const std::any& /*param7*/) {
    // Compares `funcName` with each entry's `name`, with regard to case. An unknown name returns
    // below without a log line.
    const Command* const command = std::ranges::find(commands, funcName, &Command::name);
    if (command == std::end(commands)) return {};

    if (command->logLine) Log::Write(Log::Level::Info, command->logLine);
    std::any result;
    // `result` is assigned only once `run` has returned, so a throw leaves it empty. Only the
    // first three parameters are passed on; a command that needs a fourth also needs a larger
    // array in `Arguments`.
    Log::Guard(funcName, [&] { result = command->run(Arguments({&param1, &param2, &param3})); });
    return result;
}

}  // namespace Patch::NativeUtils
