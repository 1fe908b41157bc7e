// A social SDK that writes to the journal "social". Main thread only.
#pragma once

#include "platform/core/json.h"
#include "platform/device/desktop/service_files.h"
#include "platform/device/service_settings.h"
#include "platform/device/social.h"
#include "platform/engine/main_thread.h"

namespace Platform {

class DesktopSocial final : public Social {
public:
    explicit DesktopSocial(ServiceFiles& files) : m_files(files) {}

    void Initialize(std::function<void()> done) override {
        GetMainThread()->Post([this, done = std::move(done)] {
            m_initialized = true;
            done();
        });
    }
    bool IsInitialized() const override { return m_initialized; }
    void ActivateApp() override { m_files.Append("social", {{"call", "activateApp"}, {"appId", m_appId}}); }
    std::string AppId() const override { return m_appId; }

private:
    ServiceFiles& m_files;
    std::string m_appId = ReadServiceText("social", "appId");
    bool m_initialized = false;
};

}  // namespace Platform
