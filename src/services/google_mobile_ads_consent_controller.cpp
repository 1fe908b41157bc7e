/*
 * Runs the consent flow and starts the ads once they are allowed. `Start` starts them at once if
 * consent already stands, then gathers consent anew: an update, a form if one is still needed, and
 * `Finish`. Every answer from the consent service passes through `Then`, which moves it to the
 * main thread, drops it if the controller is gone, and refreshes the privacy button before the
 * next step.
 */
#include "services/google_mobile_ads_consent_controller.h"

#include "platform/core/log.h"
#include "platform/device/service_settings.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/services.h"
#include "platform/engine/template_fields.h"
#include "services/ad_mob_manager.h"
#include "services/on_main_thread.h"
#include "services/persistent_component.h"

using namespace Platform;

namespace Patch {
namespace {

using Controller = GoogleMobileAdsConsentController;

constexpr const char* controllerName = "GoogleMobileAdsConsentController";

// The cast picks the overload without arguments; the bare name would be ambiguous.
const bool registered = RegisterComponent<Controller>(
    controllerName,
    {{"ShowPrivacyOptionsForm", static_cast<void (Controller::*)()>(&Controller::ShowPrivacyOptionsForm)},
     {"ResetConsentInformation", &Controller::ResetConsentInformation}});

AdConsent& Consent() {
    return GetServices().Get<AdConsent>();
}

const char* StatusName(AdConsent::Status status) {
    // The order must match the values of `AdConsent::Status`, since the status is used as an index
    // without a range check: 2 gives "Required". A new status needs a name here.
    constexpr const char* names[] = {"Unknown", "NotRequired", "Required", "Obtained"};
    return names[static_cast<int>(status)];
}

}  // namespace

std::vector<std::string> Controller::TestDeviceIds() {
    return GetServiceKeys().consentTestDeviceIds;
}

Controller& Controller::Instance() {
    // Held over both the test and the creation, so two threads cannot both find the handle empty
    // and make two controllers.
    const std::lock_guard lock(Lock);
    if (!_instance) _instance = FindOrCreatePersistent<Controller>(controllerName);
    return *_instance;
}

bool Controller::CanRequestAds() const {
    return Consent().CanRequestAds();
}

void Controller::initObj() const {
    Log::Info("Google Mobile Ads gathering consent. initObj");
}

void Controller::Bind(TemplateFields& fields) {
    fields.Read("_privacyButton", _privacyButton);
    fields.Read("_errorPopup", _errorPopup);
    fields.Read("_errorText", _errorText);
}

void Controller::Start() {
    if (_errorPopup) _errorPopup->SetActive(false);
    // Done before either path below can start the ads.
    GetServices().Get<RewardedAds>().RaiseEventsOnMainThread();
    if (CanRequestAds()) InitializeGoogleMobileAds();
    InitializeGoogleMobileAdsConsent();
}

void Controller::InitializeGoogleMobileAds() {
    Log::Info("InitializeGoogleMobileAds");
    AdMobManager::Instance().InitializeAdMobWithPreloadAdIds({}, nullptr);
}

void Controller::InitializeGoogleMobileAdsConsent() {
    Log::Info("Google Mobile Ads gathering consent.");
    // The bare `this` is sound because the completion is reached only through `Then`, which checks
    // its handle first.
    GatherConsent([this](const Error& error) {
        if (error) {
            Log::Error("Failed to gather consent with error: {}", *error);
        } else {
            Log::Info("Google Mobile Ads consent updated: {}", StatusName(Consent().CurrentStatus()));
        }
        // Asked even after an error, because `CanRequestAds` decides, not the outcome of this
        // update. If consent stood from the beginning, this is the second call after the one in
        // `Start`.
        if (CanRequestAds()) InitializeGoogleMobileAds();
    });
}

void Controller::GatherConsent(Completion onComplete) {
    Log::Info("Gathering consent.");
    Consent().Update({.underAgeOfConsent = false},
                     Then(&Controller::ShowFormUnlessSettled, std::move(onComplete)));
}

void Controller::ShowPrivacyOptionsForm(Completion onComplete) {
    Log::Info("Showing privacy options form.");
    Consent().ShowPrivacyOptionsForm(Then(&Controller::Finish, std::move(onComplete)));
}

void Controller::ResetConsentInformation() {
    Consent().Reset();
    UpdatePrivacyButton();
}

Controller::Completion Controller::Then(Step next, Completion onComplete) {
    return OnMainThread([self = Handle<Controller>(this), next, onComplete](const Error& error) {
        if (!self) return;
        self->UpdatePrivacyButton();
        std::invoke(next, *self, onComplete, error);
    });
}

void Controller::ShowFormUnlessSettled(const Completion& onComplete, const Error& error) {
    // Both an error and sufficient consent end the flow without a form. Otherwise the form's
    // answer comes back through a second `Then` and ends in `Finish`.
    if (error || CanRequestAds()) {
        Finish(onComplete, error);
    } else {
        Consent().ShowFormIfRequired(Then(&Controller::Finish, onComplete));
    }
}

void Controller::Finish(const Completion& onComplete, const Error& error) {
    // The completion runs before the popup appears.
    if (onComplete) onComplete(error);
    UpdateErrorPopup(error);
}

void Controller::UpdatePrivacyButton() {
    if (_privacyButton) _privacyButton->SetInteractable(Consent().PrivacyOptionsRequired());
}

void Controller::UpdateErrorPopup(const Error& message) {
    // Success returns here too, and leaves a popup that is already showing as it is.
    if (!message || message->empty()) return;
    if (_errorText) _errorText->SetText(*message);
    if (_errorPopup) _errorPopup->SetActive(true);
    // Overrides what `UpdatePrivacyButton` set just before in `Then`, so the button works after a
    // failure even if no options are required.
    if (_privacyButton) _privacyButton->SetInteractable(true);
}

}  // namespace Patch
