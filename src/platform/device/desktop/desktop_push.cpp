#include "platform/device/desktop/desktop_push.h"

#include "platform/engine/main_thread.h"

namespace Platform {

void DesktopPush::CheckDependencies(std::function<void(std::optional<std::string>)> done) {
    GetMainThread()->Post([this, done = std::move(done)] {
        done(IsAvailable() ? std::nullopt : std::optional<std::string>("Unavailable"));
    });
}

void DesktopPush::SetListener(std::optional<Listener> listener) {
    m_listener = std::move(listener);
    GetMainThread()->Post([this] {
        if (m_listener && IsAvailable()) m_listener->onToken(m_token);
    });
}

void DesktopPush::Answer(Completion done, const std::string& token) const {
    PushResult result{.token = token};
    if (!IsAvailable()) {
        result.status = PushResult::Status::Faulted;
        result.errors.push_back({"Unavailable", "Push messaging is unavailable"});
    }
    GetMainThread()->Post([done = std::move(done), result] { done(result); });
}

}  // namespace Platform
