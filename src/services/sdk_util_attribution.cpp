// The calls of `SDKUtil` that go to the attribution service. They log names, and never values.
#include "extend/app_utils.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/services.h"
#include "services/apps_flyer_object_script.h"
#include "services/event_json.h"
#include "services/sdk_util.h"

using namespace Platform;

namespace Patch::SDKUtil {
namespace {

const TextPairs AFPurchaseFieldConvert{
    {"price", "af_revenue"}, {"currencyCode", "af_currency"}, {"productId", "af_content_id"}};

Attribution& Service() {
    return GetServices().Get<Attribution>();
}

Handle<AppsFlyerObjectScript> FindScript() {
    return AppUtils::GetGlobalHost().Owner().GetComponent<AppsFlyerObjectScript>();
}

void Dispatch(const std::string& funcname, const std::string& paramsstr) {
    if (funcname == "setAdditionalData") {
        TextPairs data;
        JsonToStringDict(paramsstr, data);
        Service().SetAdditionalData(data);
        Service().DebugLog("setAdditionalData", "code ");
    } else if (funcname == "logEvent") {
        Service().DebugLog("appflylogEvent", {});
        AppsFlyerEventC(paramsstr);
    }
}

}  // namespace

bool AFIsSpecialChannel() {
    const auto script = FindScript();
    return script && script->IsSpecialChannelUser();
}

std::string AFGetMediaSource() {
    const auto script = FindScript();
    return script ? script->GetMediaSource() : std::string();
}

std::string AFGetDeepLinkValue() {
    const auto script = FindScript();
    return script ? script->GetDeepLinkValue() : std::string();
}

std::string AFSDK_Call(const std::string& funcname, const std::string& paramsstr) {
    Log::Info("LoginSDK {}", funcname);
    try {
        Dispatch(funcname, paramsstr);
    } catch (...) {
        // A report that goes astray must not disturb the caller.
    }
    return {};
}

void AFSDK_Start(const Properties& params1) {
    Log::Info("AFSDK_Start  ");
    AFSDK_Start(DumpJson(ToJsonObject(params1)));
}

void AFSDK_Start(const std::string& jsonparams) {
    AFSDK_Call("start", jsonparams);
}

void AFLogEventC(const Properties& params1) {
    AFSDK_Call("logEvent", DumpJson(ToJsonObject(params1)));
    Log::Info("SDKLogEvent AFLogEventC ");
}

void AppsFlyerEventC(const std::string& eventJson) {
    std::string eventName;
    TextPairs values;
    for (const auto& [key, value] : ParseEventJson(eventJson).value_or(TextPairs())) {
        const std::string* const newKey = FindValue(AFPurchaseFieldConvert, key);
        SetValue(values, newKey ? *newKey : key, value);
        if (key == eventNameKey) eventName = value;
    }
    Log::Info("SDKLogEvent AppsFlyerEventC {}", eventName);
    Service().SendEvent(eventName, values);
}

void JsonToStringDict(const std::string& eventJson, TextPairs& properties) {
    for (const auto& [key, value] : ParseEventJson(eventJson).value_or(TextPairs())) {
        SetValue(properties, key, value);
        Service().DebugLog("JsonToStringDict:", key);
    }
}

void GenerateShareGameLink(const TextPairs& m) {
    if (FindScript()) AppsFlyerObjectScript::generateAppsFlyerLink(m, generateShareGameLinkHandle);
}

void generateShareGameLinkHandle(const std::string& /*link*/) {}

}  // namespace Patch::SDKUtil
