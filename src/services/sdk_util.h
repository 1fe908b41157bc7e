// Starts the phone's outside services in their order, and carries events to the attribution service.
// Main thread only.
#pragma once

#include <string>

#include "platform/device/properties.h"

namespace Patch::SDKUtil {

// From the settings.
const std::string& ShuShuAppIdDebug();
const std::string& ShuShuAppId();
const std::string& AppsFlyerDevKey();
const std::string& AppsFlyerAppId();

/// Whether the analytics service writes a log of its own. Read when it is started.
inline bool enableShuShouLog = false;
/// The device id that the analytics service gave when it was started.
inline std::string ShuShuDeviceId;

/// Starts analytics, attribution and push messaging. Call it once.
void Init();
/// Once a frame. Starts the social service in the first frame a game second or more after `Init`.
void Update();
void InitOnUpdate();

void InitShuShuSDK();
/// Tries once, and not before that second has passed.
void InitFBSDK();

/// Adds what is missing, in place, and hands the map on. Nothing without the client configuration.
void ShuShuSetSuperProperties(Platform::Properties& superProperties);
std::string GetShuShuDistinctId();
void SetDeviceIDByShuShu(const std::string& deviceId);
/// Asks the analytics service, whatever was set.
std::string GetDeviceIDByShuShu();

// Before `Init` these give false or an empty text.
bool AFIsSpecialChannel();
std::string AFGetMediaSource();
std::string AFGetDeepLinkValue();

/// Runs "logEvent" or "setAdditionalData" with a JSON object; any other name is only logged. Never throws,
/// and always gives an empty text.
std::string AFSDK_Call(const std::string& funcname, const std::string& paramsstr);
void AFSDK_Start(const Platform::Properties& params1);
void AFSDK_Start(const std::string& jsonparams);

/// Sends the attribution event that the member "funcName" names. Never throws.
void AFLogEventC(const Platform::Properties& params1);
/// The same from a JSON object. Throws for malformed text.
void AppsFlyerEventC(const std::string& eventJson);
/// Copies a JSON object's members, as texts, into `properties`. Throws for malformed text.
void JsonToStringDict(const std::string& eventJson, Platform::TextPairs& properties);

/// Asks for an invite link, which goes to `generateShareGameLinkHandle`. Nothing before `Init`.
void GenerateShareGameLink(const Platform::TextPairs& m);
/// Drops the link.
void generateShareGameLinkHandle(const std::string& link);

bool IsPad();

}  // namespace Patch::SDKUtil
