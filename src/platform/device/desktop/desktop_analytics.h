// Analytics that writes its events to the journal "analytics". Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/analytics.h"
#include "platform/device/desktop/service_files.h"

namespace Platform {

class DesktopAnalytics final : public Analytics {
public:
    /// Before `Start`, events beyond this many are dropped.
    static constexpr std::size_t maxHeldEvents = 1000;

    explicit DesktopAnalytics(ServiceFiles& files) : m_files(files) {}

    void Start(SceneObject& host, const std::string& projectId, const std::string& serverUrl) override;
    void EnableAutoEvents(unsigned mask) override;
    void SetLogging(bool enabled) override { m_logging = enabled; }

    void SetSuperProperties(const Properties& properties) override;
    void Track(const std::string& event, const Properties& properties) override;
    void TrackFirstTime(const std::string& event) override;

    std::string DistinctId() override { return m_files.Id("analytics.distinctId"); }
    std::string DeviceId() override { return m_files.Id("analytics.deviceId"); }
    Properties PresetProperties() override;

private:
    class SessionWatcher;

    struct Record {
        std::int64_t time;
        std::string event;
        Properties properties;
        bool firstTimeOnly;
    };

    void SetInSession(bool inSession);
    void Submit(const std::string& event, const Properties& properties, bool firstTimeOnly);
    void Write(const Record& record);

    ServiceFiles& m_files;
    std::string m_projectId;
    Properties m_superProperties;
    std::vector<Record> m_held;
    unsigned m_autoEvents = 0;
    bool m_started = false;
    bool m_inSession = false;
    bool m_logging = false;
};

}  // namespace Platform
