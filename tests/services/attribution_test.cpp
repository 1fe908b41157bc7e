/*
 * Feeds scripted attribution results to the component and checks what it stores, reports and sends
 * on. Conversion data, opened links and resolved deep links arrive through the attribution fake,
 * end up in the preferences, and are read back through the component, SDKUtil or the saved file.
 * What is stored outlives a single event, so several tests depend on the order in which results
 * arrive.
 */
#include "extend/app_utils.h"
#include "launch/base/prefs_util.h"
#include "scripted_phone.h"
#include "services/apps_flyer_object_script.h"
#include "services/sdk_util.h"

using namespace Patch;
using namespace Testing;
using testing::ElementsAre;
using Script = AppsFlyerObjectScript;

namespace {

struct AttributionTest : PhoneTest {
    // The script member is initialised before this body runs, so the Step includes the new
    // component, and the calls recorded up to then are dropped.
    AttributionTest() {
        PrefsUtil::UserKey = "not used here";
        Step();
        TakeCalls();
    }

    /// As a later run would find them.
    Preferences Saved() const { return Preferences(dataFolder / "preferences.json"); }
    void Resolve(DeepLink::Parameters parameters) {
        attribution.deepLinkResolved({DeepLink::Status::Found, std::move(parameters)});
    }

    Script& script = AppUtils::GetGlobalHost().Owner().AddComponent<Script>();
};

// The link must be a string: with 5 the media source is not stored, although the raw data is kept
// in every case. The media source must match as a whole to mark the user, so the longer name with
// "x" and "_1" does not.
TEST_F(AttributionTest, ConversionDataCountsOnlyWithALink) {
    struct Case {
        const char *data, *mediaSource;
        bool special;
    };
    const Case cases[] = {
        {"", "", false},
        {"{broken", "", false},
        {R"({"media_source": "media_source_moloco"})", "", false},
        {R"({"link": 5, "media_source": "media_source_moloco"})", "", false},
        {R"({"link": "u", "media_source": "xmedia_source_moloco_1"})", "xmedia_source_moloco_1", false},
        {R"({"link": "u", "media_source": "media_source_moloco"})", "media_source_moloco", true},
        {R"({"link": "u", "media_source": null, "deep_link_value": "moloco_version"})", "", true},
    };
    for (const auto& [data, mediaSource, special] : cases) {
        // Stored values and the mark would otherwise carry over from one case to the next.
        GetPreferences().DeleteAll();
        attribution.conversionDataReceived(data);
        EXPECT_EQ(SDKUtil::AFGetMediaSource(), mediaSource) << data;
        EXPECT_EQ(SDKUtil::AFIsSpecialChannel(), special) << data;
        EXPECT_EQ(Script::GetAFCallBackData(), data);
        // Called for its effect: reading uses up the link, so it does not stand into the next
        // case.
        Script::GetAFDeepLinkUrl();
    }
    EXPECT_EQ(Saved().GetInt("AF_IsSpecial"), 1);
}

TEST_F(AttributionTest, AnUnreadLinkStandsUntilItIsReadOnce) {
    attribution.appOpenAttributed(R"({"link": "orvi://gift"})");
    for (const char* unreadable : {"not JSON", "[1]"}) {
        // The raw text is stored even though reading it throws, and the earlier link survives.
        EXPECT_THROW(attribution.appOpenAttributed(unreadable), JsonError);
        EXPECT_EQ(Script::GetAFAttributionData(), unreadable);
    }
    attribution.appOpenAttributed(R"({"link": 5})");
    EXPECT_EQ(log.Count("onAppOpenAttribution deepLinkUrl:-------:orvi://gift"), 2);

    // This data has no link of its own, yet the campaign is stored while the earlier link is still
    // unread.
    attribution.conversionDataReceived(R"({"campaign": "spring"})");
    EXPECT_EQ(Saved().GetString("AF_Campaign"), "spring");
    EXPECT_EQ(Script::GetAFDeepLinkUrl(), "orvi://gift");
    EXPECT_EQ(Script::GetAFDeepLinkUrl(), "");
}

TEST_F(AttributionTest, DeepLinksAddToWhatIsStoredAndTheMarkStays) {
    // A result with an error status is ignored, or its pid would mark the user, and a found result
    // may come without parameters.
    attribution.deepLinkResolved(
        {DeepLink::Status::Error, DeepLink::Parameters{{"pid", "media_source_moloco"}}});
    attribution.deepLinkResolved({DeepLink::Status::Found});
    Resolve({{"deep_link_value", "gift"}, {"af_xp", "custom"}, {"empty", std::nullopt}});
    EXPECT_FALSE(script.IsSpecialChannelUser());
    EXPECT_TRUE(log.Contains("DeepParam: empty = null"));

    // Unlike in conversion data, a pid that merely contains the name is enough. The next pid
    // replaces the stored one but does not take the mark away.
    Resolve({{"pid", "xmedia_source_moloco_1"}});
    Resolve({{"pid", "friend"}});
    EXPECT_TRUE(script.IsSpecialChannelUser());
    EXPECT_EQ(SDKUtil::AFGetDeepLinkValue(), "gift");
    EXPECT_EQ(Saved().GetString("AF_Pid"), "friend");
    EXPECT_EQ(Saved().GetString("AF_XP"), "custom");

    // A stored 2 does not count as the mark.
    GetPreferences().SetInt("AF_IsSpecial", 2);
    EXPECT_FALSE(script.IsSpecialChannelUser());
    GetPreferences().SetString("AF_DeepLinkValue", "moloco_version");
    // Even an empty result checks the stored deep link value again, and that sets the mark.
    Resolve({});
    EXPECT_TRUE(script.IsSpecialChannelUser());
}

TEST_F(AttributionTest, KeysNeedValuesAndMayNotRepeat) {
    EXPECT_THROW(Script::TriggerLogEvent("e", {"a", "b"}, {"1"}), std::invalid_argument);
    EXPECT_THROW(Script::generateAppsFlyerLink({"a", "a"}, {"1", "2"}, nullptr), std::invalid_argument);
    // Spare values are dropped, while a key without a value throws. Only this event reaches the
    // service.
    Script::TriggerLogEvent("e", {"a"}, {"1", "spare"});
    EXPECT_THAT(TakeCalls(), ElementsAre(R"(attribution.SendEvent e {"a":"1"})"));
}

TEST_F(AttributionTest, TheLinkHandlerStaysSetUntilTheComponentIsGone) {
    Script::generateAppsFlyerLink({"from"}, {"me"}, [this](Text link) { answers.push_back(link); });
    attribution.inviteLinkGenerated("first");
    // A failure does not use up the handler, so "second" still arrives.
    attribution.inviteLinkFailed("offline");
    attribution.inviteLinkGenerated("second");
    script.Destroy();
    Step();
    attribution.inviteLinkGenerated("third");
    EXPECT_THAT(answers, ElementsAre("first", "second"));
    EXPECT_THAT(attribution.debugLog, testing::Contains("onInviteLinkGeneratedFailure|offline"));
}

}  // namespace
