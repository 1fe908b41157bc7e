#include "platform/device/desktop/desktop_consent.h"

#include "platform/device/service_settings.h"
#include "platform/engine/main_thread.h"

namespace Platform {

constexpr const char* consentKey = "consent.given";

DesktopConsent::DesktopConsent(ServiceFiles& files)
    : m_files(files),
      m_outcome(Outcome{ReadServiceChoice("consent", "outcome", {"granted", "declined", "notRequired"})}) {
    // The settings speak for the player, so an earlier consent stands only while they still give it.
    if (m_outcome == Outcome::Granted && !files.Recall(consentKey).empty()) m_status = Status::Obtained;
}

void DesktopConsent::Update(const Request& /*request*/, Completion done) {
    Complete(std::move(done), [this] {
        if (m_status != Status::Unknown) return;
        SetStatus(m_outcome == Outcome::NotRequired ? Status::NotRequired : Status::Required);
    });
}

void DesktopConsent::ShowFormIfRequired(Completion done) {
    Complete(std::move(done), [this] { AnswerForm(); });
}

void DesktopConsent::ShowPrivacyOptionsForm(Completion done) {
    Complete(std::move(done), [this] { AnswerForm(); });
}

void DesktopConsent::Complete(Completion done, std::function<void()> effect) {
    GetMainThread()->Post([this, done = std::move(done), effect = std::move(effect)] {
        if (m_outcome == Outcome::Unavailable) {
            done("The consent service is unavailable");
            return;
        }
        effect();
        done(std::nullopt);
    });
}

void DesktopConsent::AnswerForm() {
    if (m_status == Status::Required && m_outcome == Outcome::Granted) SetStatus(Status::Obtained);
}

void DesktopConsent::SetStatus(Status status) {
    m_status = status;
    m_files.Remember(consentKey, status == Status::Obtained ? "yes" : "");
}

}  // namespace Platform
