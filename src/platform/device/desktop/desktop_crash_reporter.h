// A crash reporter that writes its set-up to the journal "crash". It catches no crashes: the system's core
// dumps do that on a desktop. Main thread only.
#pragma once

#include "platform/core/json.h"
#include "platform/device/crash_reporter.h"
#include "platform/device/desktop/service_files.h"

namespace Platform {

class DesktopCrashReporter final : public CrashReporter {
public:
    explicit DesktopCrashReporter(ServiceFiles& files) : m_files(files) {}

    void Start(const std::string& appId) override {
        m_files.Append("crash", {{"call", "start"}, {"appId", appId}});
    }
    void AddSceneData(const std::string& key, const std::string& value) override {
        m_files.Append("crash", {{"call", "sceneData"}, {"key", key}, {"value", value}});
    }

private:
    ServiceFiles& m_files;
};

}  // namespace Platform
