// Launch milestones as analytics events, with the time that each step took. Despite some of the names,
// nothing goes anywhere but to the analytics service. Main thread only.
//
// Events are dropped until the client configuration is loaded. They may be reported before `SDKUtil::Init`.
#pragma once

#include <string>

#include "platform/device/properties.h"
#include "services/server_log_code.h"

namespace Patch::PatchUtil {

/// Reports the code as the event of its range; a code outside every range is ignored.
void SendLogCodeToServer(ServerLogCode logCode, const std::string& msg = {});
void SendLogCodeToServer(int logCode, const std::string& msg = {});
/// The same; `logType` has no effect.
void SendLogToServer(int logType, int logCode, const std::string& msg);
/// These report code 0, and so have no effect.
void SendLogMsgToServer(const std::string& msg);
void SendLogErrorToServer(const std::string& msg);

/// Reports a step, and remembers when. One that ends another carries the seconds between them as "cost_time".
void DealShuShuLog(const std::string& eventName, const std::string& subEvent,
                   const Platform::Properties& extraInfo = {}, const std::string& msg = {});
/// The same for the step "logCode" followed by the number.
void DealShuShuLogCode(const std::string& eventName, ServerLogCode logCode, const std::string& msg,
                       const Platform::Properties& extraInfo = {});
void DealShuShuLogCode(const std::string& eventName, int logCode, const std::string& msg,
                       const Platform::Properties& extraInfo = {});

/// Adds what is missing to both maps, in place, and tracks the event.
void ShuShuLogEventDict(const std::string& eventName, Platform::Properties& properties,
                        Platform::Properties& superProperties);
void DealShuShuLogBase(const std::string& eventName, Platform::Properties& properties,
                       Platform::Properties& superProperties);

/// When a step was last reported, in real seconds since the start of that run; 0 if it never was.
float GetRecordEventKeyTime(const std::string& subEvent);
void SetRecordEventKeyTime(const std::string& subEvent, float time);

/// A device id that only the game code sets.
void SetDeviceIDByShuShu(const std::string& deviceId);
std::string GetDeviceIDByShuShu();

std::string GetShuShuDistinctId();
/// One of the values that the analytics service adds to every event; empty for an unknown key.
std::string GetShuShuPresetProperty(const std::string& key);

}  // namespace Patch::PatchUtil
