// Push messaging that is available when the settings give it a token. No message ever arrives. It answers in
// the next frame. Main thread only.
#pragma once

#include "platform/device/push_messaging.h"
#include "platform/device/service_settings.h"

namespace Platform {

class DesktopPush final : public PushMessaging {
public:
    void CheckDependencies(std::function<void(std::optional<std::string>)> done) override;
    void SetListener(std::optional<Listener> listener) override;

    void RequestPermission(Completion done) override { Answer(std::move(done)); }
    void Subscribe(const std::string& /*topic*/, Completion done) override { Answer(std::move(done)); }
    void Unsubscribe(const std::string& /*topic*/, Completion done) override { Answer(std::move(done)); }
    void GetToken(Completion done) override { Answer(std::move(done), m_token); }

private:
    bool IsAvailable() const { return !m_token.empty(); }
    void Answer(Completion done, const std::string& token = {}) const;

    std::string m_token = ReadServiceText("push", "token");
    std::optional<Listener> m_listener;
};

}  // namespace Platform
