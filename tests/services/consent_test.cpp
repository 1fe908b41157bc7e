/*
 * Follows the consent flow from AdMobInit or the controller to the point where ads may start. An
 * update comes first, then a form if consent is required, and ads.Initialize once the status
 * allows it. Each stage waits in the scripted queue until Answer releases it with a status and an
 * optional error.
 */
#include "scripted_phone.h"
#include "services/google_mobile_ads_consent_controller.h"
#include "services/native_utils.h"

using namespace Patch;
using namespace Testing;
using testing::ElementsAre;
using Controller = GoogleMobileAdsConsentController;
using Status = AdConsent::Status;

namespace {

struct ConsentTest : PhoneTest {
    void Start() {
        NativeUtils::CallFunction("AdMobInit");
        Step();
    }
    void Answer(Status status, const std::optional<std::string>& error = {}) {
        // The status is set before the answer goes out, because a completion that reads
        // CurrentStatus must find the new value. The Step then runs what was left for the main
        // thread.
        consent.status = status;
        consent.requests.Answer(error);
        Step();
    }
};

TEST_F(ConsentTest, AdsStartOnlyAfterThePlayerHasAgreed) {
    Start();
    // A second start while the update is pending asks for nothing more: one consent.Update is
    // noted, not two.
    Start();
    Answer(Status::Required);
    EXPECT_THAT(TakeCalls(),
                ElementsAre("ads.RaiseEventsOnMainThread", "consent.Update", "consent.ShowFormIfRequired"));
    Answer(Status::Obtained);
    EXPECT_THAT(TakeCalls(), ElementsAre("ads.Initialize"));
    EXPECT_TRUE(log.Contains("Google Mobile Ads consent updated: Obtained"));
}

TEST_F(ConsentTest, ARefusalStartsNoAds) {
    Start();
    Answer(Status::Required);
    // This answers the form, not the update. The status is still Required, so CanRequestAds stays
    // false.
    Answer(Status::Required);
    EXPECT_TRUE(ads.starts.empty());
}

TEST_F(ConsentTest, AFailedUpdateShowsNoFormAndStartsNoAds) {
    Start();
    Answer(Status::Unknown, "offline");
    EXPECT_THAT(TakeCalls(), ElementsAre("ads.RaiseEventsOnMainThread", "consent.Update"));
    EXPECT_THAT(log.Errors(), ElementsAre("Failed to gather consent with error: offline"));
}

TEST_F(ConsentTest, EarlierConsentStartsAdsAtOnceUntilItIsReset) {
    // Consent from an earlier run lets ads.Initialize come before consent.Update. The answer to
    // the update then starts them no second time.
    consent.status = Status::Obtained;
    Start();
    Answer(Status::Obtained);
    EXPECT_THAT(TakeCalls(), ElementsAre("ads.RaiseEventsOnMainThread", "ads.Initialize", "consent.Update"));

    Controller::Instance().ResetConsentInformation();
    Controller::Instance().GatherConsent(
        [&](const auto& error) { answers.push_back(error.value_or("fine")); });
    // The reset has put the status back to Unknown, so this answers the new update with Unknown
    // and the form follows.
    Answer(consent.status);
    Answer(Status::Required, "no form");
    EXPECT_THAT(TakeCalls(), ElementsAre("consent.Update", "consent.ShowFormIfRequired"));
    EXPECT_THAT(answers, ElementsAre("no form"));
}

TEST_F(ConsentTest, ATemplatesButtonAndPopupFollowTheConsent) {
    // The popup and its error text are the same object here, so one child serves both names.
    SceneObject& root = Instantiate(R"({"name": "Consent",
        "components": [{"type": "GoogleMobileAdsConsentController",
                        "_privacyButton": "Privacy", "_errorPopup": "Popup", "_errorText": "Popup"}],
        "children": [{"name": "Privacy", "components": [{"type": "Button"}]},
                     {"name": "Popup", "components": [{"type": "BasicLabel"}]}]})");
    const auto button = root.Find("Privacy")->GetComponent<Button>();
    const auto popup = root.Find("Popup");
    Start();
    Answer(Status::NotRequired);
    EXPECT_FALSE(popup->IsActive());
    EXPECT_FALSE(button->IsInteractable());

    Controller::Instance().ShowPrivacyOptionsForm();
    Answer(Status::NotRequired, "no form");
    EXPECT_TRUE(popup->IsActive());
    EXPECT_EQ(popup->GetComponent<BasicLabel>()->Text(), "no form");
    // The button becomes usable when the form has ended, even with an error and a status of
    // NotRequired.
    EXPECT_TRUE(button->IsInteractable());

    // The controller's object is destroyed while the form is open, so the late answer must not
    // reach this completion, which would fail the test.
    Controller::Instance().ShowPrivacyOptionsForm(Controller::Completion([](const auto&) { FAIL(); }));
    root.Destroy();
    Step();
    Answer(Status::Obtained);
}

}  // namespace
