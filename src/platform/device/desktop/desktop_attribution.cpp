#include "platform/device/desktop/desktop_attribution.h"

#include "platform/core/json.h"
#include "platform/core/log.h"
#include "platform/device/properties.h"
#include "platform/engine/main_thread.h"

namespace Platform {

constexpr const char* journal = "attribution";

void DesktopAttribution::Start() {
    m_files.Append(journal, {{"call", "start"},
                             {"appId", m_appId},
                             {"installationId", InstallationId()},
                             {"customerUserId", m_customerUserId}});
}

void DesktopAttribution::SendEvent(const std::string& name, const TextPairs& values) {
    m_files.Append(journal, {{"call", "event"}, {"event", name}, {"values", ToJsonObject(values)}});
}

void DesktopAttribution::SetAdditionalData(const TextPairs& data) {
    m_files.Append(journal, {{"call", "additionalData"}, {"values", ToJsonObject(data)}});
}

void DesktopAttribution::GenerateInviteLink(const TextPairs& parameters) {
    m_files.Append(
        journal,
        {{"call", "inviteLink"}, {"template", m_inviteTemplate}, {"values", ToJsonObject(parameters)}});
    GetMainThread()->Post([this] { inviteLinkFailed("Invite links are unavailable"); });
}

void DesktopAttribution::DebugLog(const std::string& name, const std::string& text) {
    if (m_debug) Log::Info("Attribution {} {}", name, text);
}

}  // namespace Platform
