// Attribution that writes to the journal "attribution". With no server behind it, it never has conversion
// data, a deep link or an invite link to give. Main thread only.
#pragma once

#include "platform/device/attribution.h"
#include "platform/device/desktop/service_files.h"

namespace Platform {

class DesktopAttribution final : public Attribution {
public:
    explicit DesktopAttribution(ServiceFiles& files) : m_files(files) {}

    void SetDebug(bool enabled) override { m_debug = enabled; }
    void Configure(const std::string& /*developerKey*/, const std::string& storeAppId) override {
        m_appId = storeAppId;
    }
    void SetCustomerUserId(const std::string& id) override { m_customerUserId = id; }
    void WaitForTrackingAuthorization(int /*seconds*/) override {}
    void SetInviteTemplate(const std::string& templateId) override { m_inviteTemplate = templateId; }
    void Start() override;

    void SendEvent(const std::string& name, const TextPairs& values) override;
    void SetAdditionalData(const TextPairs& data) override;
    void GenerateInviteLink(const TextPairs& parameters) override;
    std::string InstallationId() override { return m_files.Id("attribution.installationId"); }
    void DebugLog(const std::string& name, const std::string& text) override;

private:
    ServiceFiles& m_files;
    std::string m_appId;
    std::string m_customerUserId;
    std::string m_inviteTemplate;
    bool m_debug = false;
};

}  // namespace Platform
