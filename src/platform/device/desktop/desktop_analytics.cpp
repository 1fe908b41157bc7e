#include "platform/device/desktop/desktop_analytics.h"

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/engine/device_facts.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/settings.h"
#include "platform/engine/time.h"

namespace Platform {

/// A session lasts while the application runs and has the focus.
class DesktopAnalytics::SessionWatcher final : public Component {
public:
    explicit SessionWatcher(DesktopAnalytics& analytics) : m_analytics(analytics) {}

private:
    void OnApplicationFocus(bool focused) override { m_analytics.SetInSession(focused); }
    void OnDestroy() override { m_analytics.SetInSession(false); }

    DesktopAnalytics& m_analytics;  // a service, so it outlives the scene
};

void DesktopAnalytics::Start(SceneObject& host, const std::string& projectId,
                             const std::string& /*serverUrl*/) {
    m_projectId = projectId;
    m_started = true;
    host.AddComponent(std::make_unique<SessionWatcher>(*this));
    for (const Record& record : std::exchange(m_held, {})) Write(record);
}

void DesktopAnalytics::EnableAutoEvents(unsigned mask) {
    m_autoEvents = mask;
    if (mask & AppInstall) TrackFirstTime("app_install");
    SetInSession(true);
}

void DesktopAnalytics::SetSuperProperties(const Properties& properties) {
    for (const auto& [key, value] : properties) SetValue(m_superProperties, key, value);
}

void DesktopAnalytics::Track(const std::string& event, const Properties& properties) {
    Submit(event, properties, false);
}

void DesktopAnalytics::TrackFirstTime(const std::string& event) {
    Submit(event, {}, true);
}

Properties DesktopAnalytics::PresetProperties() {
    return {{"device_id", DeviceId()},
            {"os", GetDeviceFacts().operatingSystem},
            {"app_version", GetSettings().version},
            {"screen_width", GetScreen().width},
            {"screen_height", GetScreen().height}};
}

void DesktopAnalytics::SetInSession(bool inSession) {
    if (std::exchange(m_inSession, inSession) == inSession) return;
    if (m_autoEvents & (inSession ? AppStart : AppEnd)) Track(inSession ? "app_start" : "app_end", {});
}

void DesktopAnalytics::Submit(const std::string& event, const Properties& properties, bool firstTimeOnly) {
    Record record{GetTime().UnixSeconds(), event, properties, firstTimeOnly};
    for (const auto& [key, value] : m_superProperties) AddIfMissing(record.properties, key, value);
    if (m_started) {
        Write(record);
    } else if (m_held.size() < maxHeldEvents) {
        m_held.push_back(std::move(record));
    }
}

void DesktopAnalytics::Write(const Record& record) {
    const std::string sentKey = "analytics.sent." + record.event;
    if (record.firstTimeOnly && !m_files.Recall(sentKey).empty()) return;
    if (m_logging) Log::Info("Analytics event {}", record.event);

    const bool written = m_files.Append("analytics", {{"time", record.time},
                                                      {"event", record.event},
                                                      {"properties", ToJsonObject(record.properties)},
                                                      {"preset", ToJsonObject(PresetProperties())},
                                                      {"distinctId", DistinctId()},
                                                      {"projectId", m_projectId}});
    if (written && record.firstTimeOnly) m_files.Remember(sentKey, "yes");
}

}  // namespace Platform
