// Gathers the player's consent when it starts, and starts `AdMobManager` once ads may be requested. Main
// thread only; completions run there too.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/ad_consent.h"
#include "platform/engine/scene_object.h"
#include "platform/ui/basic_label.h"
#include "platform/ui/button.h"

namespace Patch {

class GoogleMobileAdsConsentController final : public Platform::Component {
public:
    /// Gets an error message, or nothing on success. May be empty.
    using Completion = Platform::AdConsent::Completion;

    /// From the settings, for the game code. The consent request names none of them.
    static std::vector<std::string> TestDeviceIds();

    /// Made on first use. Threads that ask at the same time get the same one.
    static GoogleMobileAdsConsentController& Instance();

    bool CanRequestAds() const;
    /// Only logs.
    void initObj() const;

    /// Brings the consent up to date, with a form if the player has to be asked.
    void GatherConsent(Completion onComplete);
    void ShowPrivacyOptionsForm(Completion onComplete);
    /// For a template's button.
    void ShowPrivacyOptionsForm() { ShowPrivacyOptionsForm(nullptr); }
    void ResetConsentInformation();

protected:
    void Bind(Platform::TemplateFields& fields) override;
    void Start() override;

private:
    using Error = std::optional<std::string>;
    using Step = void (GoogleMobileAdsConsentController::*)(const Completion&, const Error&);

    void InitializeGoogleMobileAdsConsent();
    void InitializeGoogleMobileAds();

    /// A completion for the consent service. It refreshes the button and goes on with `next`.
    Completion Then(Step next, Completion onComplete);
    void ShowFormUnlessSettled(const Completion& onComplete, const Error& error);
    void Finish(const Completion& onComplete, const Error& error);

    void UpdatePrivacyButton();
    void UpdateErrorPopup(const Error& message);

    static inline Platform::Handle<GoogleMobileAdsConsentController> _instance;
    static inline std::mutex Lock;

    // Absent unless a template supplies them.
    Platform::Handle<Platform::Button> _privacyButton;
    Platform::Handle<Platform::SceneObject> _errorPopup;
    Platform::Handle<Platform::BasicLabel> _errorText;
};

}  // namespace Patch
