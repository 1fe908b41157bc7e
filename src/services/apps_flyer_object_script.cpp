/*
 * Turns the attribution service's answers into stored preferences and a link for the game to pick
 * up. `Start` subscribes the handlers, then configures and starts the service. Conversion data and
 * deep links are both written to the preferences, and either can set the special-channel mark that
 * `IsSpecialChannelUser` reads. Conversion data and app-open data also fill `deepLinkUrl`, which
 * `GetAFDeepLinkUrl` hands out and empties. Events and invite links go the other way, with their
 * keys and values paired by `Zip`.
 */
#include "services/apps_flyer_object_script.h"

#include <stdexcept>

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/device/service_settings.h"
#include "platform/engine/preferences.h"
#include "platform/engine/services.h"
#include "services/sdk_util.h"
#include "services/telemetry.h"

using namespace Platform;

namespace Patch {
namespace {

using Script = AppsFlyerObjectScript;

constexpr const char* specialMediaSource = "media_source_moloco";
constexpr const char* specialDeepLinkValue = "moloco_version";
constexpr int trackingAuthorizationSeconds = 60;

Attribution& Service() {
    return GetServices().Get<Attribution>();
}

// Nothing unless the text is a JSON object.
std::optional<Json> CallbackStringToDictionary(const std::string& text) {
    try {
        // Valid JSON of another kind, such as `[1]`, gives nothing, just as broken text such as
        // `{` does once its `JsonError` is caught.
        if (Json json = ParseJson(text); json.is_object()) return std::make_optional(std::move(json));
    } catch (const JsonError&) {
    }
    return std::nullopt;
}

// A missing member reads as empty text, so callers cannot tell it from an empty one.
std::string MemberText(const Json& object, std::string_view name) {
    const Json* const value = FindField(object, name);
    return value ? JsonTextForm(*value) : std::string();
}

TextPairs Zip(const Script::Texts& keys, const Script::Texts& values) {
    // Surplus values are ignored: keys a, b with values 1, 2, 3 give (a, 1) and (b, 2). Too few
    // would make the loop read past the end of `values`.
    if (values.size() < keys.size()) throw std::invalid_argument("there are fewer values than keys");
    TextPairs pairs;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A repeated key is refused rather than overwritten, and the pairs keep the order of the
        // keys.
        if (FindValue(pairs, keys[i])) throw std::invalid_argument("the key \"" + keys[i] + "\" is repeated");
        pairs.emplace_back(keys[i], values[i]);
    }
    return pairs;
}

const char* StatusName(DeepLink::Status status) {
    if (status == DeepLink::Status::Found) return "FOUND";
    return status == DeepLink::Status::NotFound ? "NOT_FOUND" : "ERROR";
}

// `handler` serves the log alone. Nothing here sets the mark back, so once set it holds whatever
// later data says.
void MarkSpecialChannel(std::string_view handler) {
    Log::Info("[AF] {} SetInt(KEY_IS_SPECIA 1 ", handler);
    GetPreferences().SetInt(Script::KEY_IS_SPECIAL, 1);
    GetPreferences().Save();
}

void StoreConversion(const Json& data) {
    const std::string mediaSource = MemberText(data, "media_source");
    const std::string campaign = MemberText(data, "campaign");
    const std::string deepLinkValue = MemberText(data, "deep_link_value");

    // Both keys are written even when the data lacks them, so new data without a campaign replaces
    // the stored one with empty text. The deep link value is compared below but not stored; that
    // key belongs to `StoreDeepLink`.
    GetPreferences().SetString(Script::KEY_MEDIA_SOURCE, mediaSource);
    GetPreferences().SetString(Script::KEY_CAMPAIGN, campaign);
    GetPreferences().Save();
    Log::Info("[AF] onConversionDataSuccess saved media_source={}, campaign={},deep_link_value={}",
              mediaSource, campaign, deepLinkValue);

    // Either match is enough, and both must be exact: a media source that merely contains the
    // special name does not count here, though a `pid` does in `StoreDeepLink`.
    if (mediaSource == specialMediaSource || deepLinkValue == specialDeepLinkValue) {
        MarkSpecialChannel("onConversionDataSuccess");
    }
}

void StoreDeepLink(const DeepLink::Parameters& parameters) {
    Preferences& preferences = GetPreferences();
    const auto store = [&](const char* parameter, const char* key) {
        // A parameter that the link lacks leaves the stored value alone; one that is present
        // without a value stores empty text.
        if (const auto* const value = FindValue(parameters, parameter)) {
            preferences.SetString(key, value->value_or(""));
        }
    };
    store("deep_link_value", Script::KEY_DEEP_VALUE);
    store("pid", Script::KEY_PID);
    store("af_xp", Script::KEY_AFXP);
    preferences.Save();

    // Read back, so that what an earlier link brought still counts.
    const std::string value = preferences.GetString(Script::KEY_DEEP_VALUE);
    const std::string pid = preferences.GetString(Script::KEY_PID);
    Log::Info("[AF] OnDeepLink deepVal {} pid {}", value, pid);
    // Suppose one link brought the special value and the next brings only a `pid`: the stored
    // value still matches, and the mark is set again. The `pid` may have other text around the
    // special name.
    if (value == specialDeepLinkValue || pid.find(specialMediaSource) != std::string::npos) {
        MarkSpecialChannel("OnDeepLink");
    }
}

}  // namespace

// Members are initialised in the order of their declaration, so `devKey` must stay declared ahead
// of `iosdevKey`, which copies it.
AppsFlyerObjectScript::AppsFlyerObjectScript()
    : devKey(SDKUtil::AppsFlyerDevKey()),
      iosdevKey(devKey),
      appID(SDKUtil::AppsFlyerAppId()),
      isDebug(GetServiceKeys().attributionDebug),
      liknTemplate(GetServiceKeys().attributionInviteTemplate) {}

template <typename Argument>
void AppsFlyerObjectScript::Listen(Event<Argument>& event, void (AppsFlyerObjectScript::*handler)(Argument)) {
    // The handler holds a bare `this`, so it may be called only while this object lives. Its
    // parameter type must be the event's own, or the call does not compile.
    m_subscriptions.push_back(event.Subscribe(std::bind_front(handler, this)));
}

void AppsFlyerObjectScript::Start() {
    // Subscribing comes before `service.Start()`, so that an answer that arrives at once finds its
    // handler.
    Attribution& service = Service();
    Listen(service.requestAnswered, &Script::AppsFlyerOnRequestResponse);
    Listen(service.eventAnswered, &Script::AppsFlyerOnRequestResponse);
    Listen(service.conversionDataReceived, &Script::onConversionDataSuccess);
    Listen(service.conversionDataFailed, &Script::onConversionDataFail);
    Listen(service.appOpenAttributed, &Script::onAppOpenAttribution);
    Listen(service.appOpenAttributionFailed, &Script::onAppOpenAttributionFailure);
    Listen(service.inviteLinkGenerated, &Script::onInviteLinkGenerated);
    Listen(service.inviteLinkFailed, &Script::onInviteLinkGeneratedFailure);
    Listen(service.storeLinkGenerated, &Script::onOpenStoreLinkGenerated);
    Listen(service.deepLinkResolved, &Script::OnDeepLink);

    // The keys, the user id, the authorization wait and the invite template are all handed over
    // before the service starts, so that it starts with them in place.
    service.SetDebug(isDebug);
    service.Configure(devKey, appID);
    service.SetCustomerUserId(PatchUtil::GetShuShuDistinctId());
    service.WaitForTrackingAuthorization(trackingAuthorizationSeconds);
    service.SetInviteTemplate(liknTemplate);
    service.Start();
    service.DebugLog("startAppFlySDK", {});
}

bool AppsFlyerObjectScript::IsSpecialChannelUser() const {
    const int stored = GetPreferences().GetInt(KEY_IS_SPECIAL);
    Log::Info("[AF] IsSpecialChannelUser {}", stored);
    // Any stored value other than 1 counts as not special.
    return stored == 1;
}

std::string AppsFlyerObjectScript::GetMediaSource() const {
    return GetPreferences().GetString(KEY_MEDIA_SOURCE);
}

std::string AppsFlyerObjectScript::GetDeepLinkValue() const {
    return GetPreferences().GetString(KEY_DEEP_VALUE);
}

std::string AppsFlyerObjectScript::GetAFDeepLinkUrl() {
    // Hands each link out once: a second call gives empty text until another callback brings a
    // link.
    return std::exchange(deepLinkUrl, {});
}

std::string AppsFlyerObjectScript::GetgetAppsFlyerId() {
    // Uses `Find` and tests the result, so a missing service gives an empty id.
    auto* const service = GetServices().Find<Attribution>();
    return service ? service->InstallationId() : std::string();
}

void AppsFlyerObjectScript::TriggerLogEvent(const std::string& eventName, const Texts& keys,
                                            const Texts& values) {
    // `Zip` throws before anything is sent if the keys and values do not pair up.
    Service().SendEvent(eventName, Zip(keys, values));
}

void AppsFlyerObjectScript::generateAppsFlyerLink(const TextPairs& parameters, LinkHandler linkHandle) {
    // Stored before the request, so that an answer during the call finds it. There is one slot: a
    // second request replaces the handler of the first.
    generateLinkHandle = std::move(linkHandle);
    Service().GenerateInviteLink(parameters);
}

void AppsFlyerObjectScript::generateAppsFlyerLink(const Texts& keys, const Texts& values,
                                                  LinkHandler linkHandle) {
    // If `Zip` throws, the handler of an earlier request is still in place.
    generateAppsFlyerLink(Zip(keys, values), std::move(linkHandle));
}

void AppsFlyerObjectScript::onConversionDataSuccess(const std::string& conversionData) {
    if (conversionData.empty()) {
        Log::Info("[AF]  onConversionDataSuccess conversionData empty");
        return;
    }
    // The raw text is kept before it is parsed, so it is there even when it turns out not to be
    // JSON.
    afCallBackData = conversionData;
    Service().DebugLog("[AF]  onConversionDataSuccess conversionData", conversionData);

    const auto data = CallbackStringToDictionary(conversionData);
    if (!data) {
        Log::Info("[AF]  onConversionDataSuccess conversionDataDictionary == null");
        return;
    }
    if (const auto link = data->find("link"); link != data->end()) {
        // A link that is not text clears the one held so far, while data without any link leaves
        // it.
        deepLinkUrl = link->is_string() ? link->get<std::string>() : std::string();
    }
    // Without a link the routine ends here, and the media source and campaign stored earlier stay
    // as they were.
    if (deepLinkUrl.empty()) {
        Log::Info("[AF]  onConversionDataSuccess deepLinkUrl is Empty");
        return;
    }
    Log::Info("[AF] onConversionDataSuccess deepLinkUrl:-------:{}", deepLinkUrl);
    StoreConversion(*data);
}

void AppsFlyerObjectScript::onAppOpenAttribution(const std::string& attributionData) {
    afAttributionData = attributionData;
    Service().DebugLog("onAppOpenAttribution", attributionData);

    const auto data = CallbackStringToDictionary(attributionData);
    // Stricter than the conversion handler, which logs such data and returns. By now the raw text
    // has been kept and logged.
    if (!data) throw JsonError("the app-open attribution data is not a JSON object");
    // A link that is missing or not text leaves the held one in place, unlike in
    // `onConversionDataSuccess`.
    if (const Json* const link = FindField(*data, "link"); link && link->is_string()) {
        deepLinkUrl = link->get<std::string>();
    }
    Log::Info("[AF] onAppOpenAttribution deepLinkUrl:-------:{}", deepLinkUrl);
}

void AppsFlyerObjectScript::OnDeepLink(const DeepLink& args) {
    Log::Info("[AF] OnDeepLink called, status={}", StatusName(args.status));
    if (args.status != DeepLink::Status::Found) {
        Log::Info("[AF] OnDeepLink Deep link not found or error");
        return;
    }
    // A link can be reported as found and still carry no parameters; the stored values then stay
    // untouched.
    if (!args.parameters) {
        Log::Info("[AF] OnDeepLink deepLinkParams is null");
        return;
    }
    for (const auto& [key, value] : *args.parameters) {
        Log::Info("[AF] OnDeepLink DeepParam: {} = {}", key, value.value_or("null"));
    }
    StoreDeepLink(*args.parameters);
}

void AppsFlyerObjectScript::onInviteLinkGenerated(const std::string& link) {
    // The handler stays in its slot after the call, so a further link would reach it too.
    Service().DebugLog("onInviteLinkGenerated", link);
    // A copy, because the handler may ask for another link and so replace itself.
    if (const LinkHandler handler = generateLinkHandle) handler(link);
}

void AppsFlyerObjectScript::onConversionDataFail(const std::string& error) {
    Service().DebugLog("didReceiveConversionDataWithError", error);
}

void AppsFlyerObjectScript::onAppOpenAttributionFailure(const std::string& error) {
    Service().DebugLog("onAppOpenAttributionFailure", error);
}

void AppsFlyerObjectScript::onInviteLinkGeneratedFailure(const std::string& error) {
    // The failure is logged and goes no further: the handler given to `generateAppsFlyerLink` is
    // not called, so its owner must not count on an answer.
    Service().DebugLog("onInviteLinkGeneratedFailure", error);
}

void AppsFlyerObjectScript::onOpenStoreLinkGenerated(const std::string& link) {
    Service().DebugLog("onOpenStoreLinkGenerated", link);
}

void AppsFlyerObjectScript::AppsFlyerOnRequestResponse(int statusCode) {
    // Serves both `requestAnswered` and `eventAnswered`, so the log line does not tell which of
    // them the code belongs to.
    Service().DebugLog("AppsFlyerOnRequestResponse", fmt::format(" status code {}", statusCode));
}

}  // namespace Patch
