// Consent whose forms are answered by the settings. It answers in the next frame. Main thread only.
#pragma once

#include "platform/device/ad_consent.h"
#include "platform/device/desktop/service_files.h"

namespace Platform {

class DesktopConsent final : public AdConsent {
public:
    explicit DesktopConsent(ServiceFiles& files);

    void Update(const Request& request, Completion done) override;
    void ShowFormIfRequired(Completion done) override;
    void ShowPrivacyOptionsForm(Completion done) override;
    void Reset() override { SetStatus(Status::Unknown); }

    Status CurrentStatus() const override { return m_status; }
    bool CanRequestAds() const override {
        return m_status == Status::NotRequired || m_status == Status::Obtained;
    }
    bool PrivacyOptionsRequired() const override {
        return m_status == Status::Required || m_status == Status::Obtained;
    }

private:
    enum class Outcome { Unavailable, Granted, Declined, NotRequired };

    void Complete(Completion done, std::function<void()> effect);
    void AnswerForm();
    void SetStatus(Status status);

    ServiceFiles& m_files;
    Outcome m_outcome;
    Status m_status = Status::Unknown;
};

}  // namespace Platform
