#include "services/telemetry.h"

#include <map>
#include <optional>

#include "launch/base/client_config.h"
#include "launch/base/launch_host.h"
#include "launch/base/prefs_util.h"
#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/device/analytics.h"
#include "platform/engine/time.h"
#include "services/super_properties.h"

using namespace Platform;

namespace Patch::PatchUtil {
namespace {

std::string ShuShuDeviceId;

std::string SubEventOf(int logCode) {
    return fmt::format("logCode{}", logCode);
}

std::string RecordTimeKey(const std::string& subEvent) {
    return "RecordTime_" + subEvent;
}

std::map<std::string, std::string> PairEndsWithStarts() {
    struct Step {
        int start, firstEnd, lastEnd;
    };
    constexpr Step steps[] = {{1, 133, 133}, {12, 13, 17}, {20, 21, 24},   {25, 26, 26},
                              {30, 31, 34},  {40, 41, 45}, {50, 51, 56},   {60, 61, 65},
                              {70, 71, 73},  {87, 88, 88}, {300, 301, 301}};

    std::map<std::string, std::string> pairs{{"GetCuidSucess", "GetCuid"}, {"GetCuidFailed", "GetCuid"}};
    for (const Step& step : steps) {
        for (int end = step.firstEnd; end <= step.lastEnd; ++end) {
            pairs[SubEventOf(end)] = SubEventOf(step.start);
        }
    }
    return pairs;
}

// Nothing for a sub-event that ends no step.
std::optional<float> StepDuration(const std::string& subEvent) {
    static const auto ShuShuLogEventEndToStart = PairEndsWithStarts();
    const auto step = ShuShuLogEventEndToStart.find(subEvent);
    if (step == ShuShuLogEventEndToStart.end()) return std::nullopt;
    return GetRecordEventKeyTime(subEvent) - GetRecordEventKeyTime(step->second);
}

std::optional<ShuShuEventName> EventOf(int logCode) {
    for (const int code : {1, 82, 133, 300, 301}) {
        if (logCode == code) return ShuShuEventName::loading;
    }
    if (logCode >= 12 && logCode <= 81) return ShuShuEventName::jspatch;
    if (logCode >= 83 && logCode <= 100) return ShuShuEventName::jspatch2;
    return std::nullopt;
}

void ReportUpdateStep(int logCode, const std::string& msg) {
    const std::int64_t bytes = LaunchHost::Get().TotalDownloadBytes();
    const std::string version = LaunchHost::Get().DefaultPackageVersion();
    const float mebibytes = static_cast<float>(bytes) / (1 << 20);
    DealShuShuLogCode("jspatch", logCode, msg, {{"jspatch_size", mebibytes}, {"jspatch_version", version}});
    Log::Info("DealShuShuLogCode jspatch {} msg={} size={} vesion={}", logCode, msg, bytes, version);
}

}  // namespace

void SendLogCodeToServer(ServerLogCode logCode, const std::string& msg) {
    SendLogCodeToServer(static_cast<int>(logCode), msg);
}

void SendLogCodeToServer(int logCode, const std::string& msg) {
    SendLogToServer(static_cast<int>(ServerLogType::LOG), logCode, msg);
}

void SendLogToServer(int /*logType*/, int logCode, const std::string& msg) {
    const auto event = EventOf(logCode);
    if (event == ShuShuEventName::loading) {
        DealShuShuLogCode("loading", logCode, msg);
    } else if (event == ShuShuEventName::jspatch) {
        ReportUpdateStep(logCode, msg);
    } else if (event == ShuShuEventName::jspatch2) {
        DealShuShuLogCode("jspatch2", logCode, msg);
        Log::Info("DealShuShuLogCode jspatch22 {} msg={}", logCode, msg);
    }
}

void SendLogMsgToServer(const std::string& msg) {
    SendLogToServer(static_cast<int>(ServerLogType::LOG), 0, msg);
}

void SendLogErrorToServer(const std::string& msg) {
    SendLogToServer(static_cast<int>(ServerLogType::ERROR), 0, msg);
}

void DealShuShuLog(const std::string& eventName, const std::string& subEvent, const Properties& extraInfo,
                   const std::string& msg) {
    Properties properties = extraInfo;
    if (!subEvent.empty()) SetValue(properties, "sub_event", subEvent);
    if (!msg.empty()) SetValue(properties, "log_msg", msg);

    SetRecordEventKeyTime(subEvent, static_cast<float>(GetTime().RealTime()));
    if (const auto duration = StepDuration(subEvent)) {
        SetValue(properties, "cost_time", *duration);
        Log::Info("DealShuShuLog cost_time{},eventName{},subEvent{}", *duration, eventName, subEvent);
    }

    Properties superProperties;
    ShuShuLogEventDict(eventName, properties, superProperties);
}

void DealShuShuLogCode(const std::string& eventName, ServerLogCode logCode, const std::string& msg,
                       const Properties& extraInfo) {
    DealShuShuLogCode(eventName, static_cast<int>(logCode), msg, extraInfo);
}

void DealShuShuLogCode(const std::string& eventName, int logCode, const std::string& msg,
                       const Properties& extraInfo) {
    DealShuShuLog(eventName, SubEventOf(logCode), extraInfo, msg);
}

void ShuShuLogEventDict(const std::string& eventName, Properties& properties, Properties& superProperties) {
    if (!ClientConfig::Instance) return;
    if (eventName == "loading" || eventName == "jspatch") AddIfMissing(properties, "cost_time", 0);
    AddSuperProperties(superProperties, OperatingSystemProperty::Included);

    auto& analytics = GetServices().Get<Analytics>();
    analytics.SetSuperProperties(superProperties);
    analytics.Track(eventName, properties);
}

void DealShuShuLogBase(const std::string& eventName, Properties& properties, Properties& superProperties) {
    ShuShuLogEventDict(eventName, properties, superProperties);
}

float GetRecordEventKeyTime(const std::string& subEvent) {
    return PrefsUtil::GetFloat(RecordTimeKey(subEvent));
}

void SetRecordEventKeyTime(const std::string& subEvent, float time) {
    PrefsUtil::SetFloat(RecordTimeKey(subEvent), time);
}

void SetDeviceIDByShuShu(const std::string& deviceId) {
    ShuShuDeviceId = deviceId;
}

std::string GetDeviceIDByShuShu() {
    return ShuShuDeviceId;
}

std::string GetShuShuDistinctId() {
    return GetServices().Get<Analytics>().DistinctId();
}

std::string GetShuShuPresetProperty(const std::string& key) {
    const Properties presets = GetServices().Get<Analytics>().PresetProperties();
    const PropertyValue* const value = FindValue(presets, key);
    return value ? JsonTextForm(ToJson(*value)) : std::string();
}

}  // namespace Patch::PatchUtil
