/*
 * Runs commands by name through NativeUtils::CallFunction on the scripted phone and compares the
 * result with its type, the SDK calls, the log and the errors. Two tests are tables whose rows
 * share one phone, so what an earlier row leaves behind is still there for the later ones.
 * Requests to an SDK stay pending until the test answers them, and the callbacks then append to
 * the fixture's answers. The remaining tests cover the time before SDKUtil::Init and the two
 * stages of a store review.
 */
#include "scripted_phone.h"
#include "services/firebase_sdk_util.h"
#include "services/native_utils.h"
#include "services/sdk_util.h"

using namespace Patch;
using namespace Testing;
using namespace std::string_literals;
using NativeUtils::CallFunction;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

struct CommandsTest : PhoneTest {
    /// The result as JSON, so that its type shows.
    static std::string Call(const std::string& name, std::vector<std::any> args = {}) {
        // CallFunction is given three arguments here, so missing ones are padded with empty
        // std::any values. A fourth would be cut off.
        args.resize(3);
        const std::any result = CallFunction(name, args[0], args[1], args[2]);
        // A bool is shown as true and a text keeps its quotes, so the text "true" cannot pass for
        // the flag. An empty result becomes "absent", and a result of another type makes the last
        // any_cast throw, which fails the test.
        if (const bool* const flag = std::any_cast<bool>(&result)) return DumpJson(*flag);
        return result.has_value() ? DumpJson(std::any_cast<std::string>(result)) : "absent";
    }
    // Unlike Callback, this also records the message: a failed request gives "false
    // StoreNotFound". It holds the fixture by pointer, so it must not be called after the test has
    // ended.
    ReviewCallback ReviewAnswer() {
        return
            [this](bool success, Text message) { answers.push_back(fmt::format("{} {}", success, message)); };
    }
};

TEST_F(CommandsTest, EachCommandHasItsEffectAndResult) {
    SDKUtil::Init();
    Step();
    // These lines supply what later rows read back: the link, the media source, the stored deep
    // link value, the token and the IsAdOpen flag.
    attribution.conversionDataReceived(R"({"link": "orvi://gift", "media_source": "media_source_moloco"})");
    GetPreferences().SetString("AF_DeepLinkValue", "gift");
    FirebaseSDKUtil::Firebase_OnTokenReceived("token-1");
    ClientConfig::Instance->IsAdOpen = true;

    // An empty firstLogLine means that the command logs nothing, and result is JSON as Call gives
    // it, so expected texts carry their own quotes.
    struct Case {
        const char* name;
        std::vector<std::any> args;
        const char* firstLogLine;
        std::vector<std::string> calls;
        const char* result = "true";
    };
    // The order of the rows matters. The second GetAFDeepLinkUrl is empty because the first used
    // the link up. AdMobInit leaves its consent update unanswered, so ads.Initialize appears only
    // with AdMobShowAd. AdMobPreloadAdWithCallback causes no second ads.Load, since the load of
    // "b" from the row before is still pending.
    const Case cases[] = {
        {"NativeFacebookShare", {"a.png"}, "_NativeFacebookShare4", {}},
        {"TrackEvent",
         {R"({"funcName": "open"})"s},
         "_TrackEvent4",
         {"com.orvi.loginsdk.LoginSDK.trackEvent(open, null)"}},
        {"initDorAdiSDK", {nullptr}, "_initDorAdiSDK", {}},
        {"OpenInAppReview", {}, "InApplicationReviewUtil.OpenReview()", {"review.RequestFlow"}},
        {"GenerateShareGameLink",
         {TextPairs{{"from", "me"}}},
         "GenerateShareGameLink",
         {R"(attribution.GenerateInviteLink {"from":"me"})"}},
        {"GetAFDeepLinkUrl", {}, "GetAFDeepLinkUrl", {}, R"("orvi://gift")"},
        {"GetAFDeepLinkUrl", {}, "GetAFDeepLinkUrl", {}, R"("")"},
        {"AdMobInit", {}, "AdMobInit", {"ads.RaiseEventsOnMainThread", "consent.Update"}},
        {"AdMobShowAd", {"a", Callback("start"), Callback("finish")}, "AdMobShowAd", {"ads.Initialize"}},
        {"AdMobPreloadAd", {"b"}, "AdMobPreloadAd", {"ads.Load b"}},
        {"AdMobPreloadAdWithCallback", {"b", Callback("preload")}, "AdMobPreloadAd", {}},
        {"hasFirebaseMsg", {}, "hasFirebaseMsg", {}},
        {"FMsgSubscribeAsync",
         {"news", Callback("subscribe")},
         "FMsgSubscribeAsync",
         {"push.Subscribe news"}},
        {"FMsgUnsubscribeAsync",
         {"news", Callback("unsubscribe")},
         "FMsgUnsubscribeAsync",
         {"push.Unsubscribe news"}},
        {"GetMessagingToken", {}, "GetMessagingToken", {}, R"("token-1")"},
        {"FMsgGetTokenAsync", {Callback("token")}, "GetTokenAsync", {"push.GetToken"}},
        {"UIRenderFactor", {0.8F}, "UIRenderFactor:0.8", {}},
        {"IsAdOpen", {}, "", {}},
        {"AFIsSpecialChannel", {}, "[AF] IsSpecialChannelUser 1", {}},
        {"AFGetMediaSource", {}, "", {}, R"("media_source_moloco")"},
        {"AFGetDeepLinkValue", {}, "", {}, R"("gift")"},
        {"Foo", {1}, "", {}, "absent"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Drops the calls noted during the setup, which would otherwise be counted for the first
        // row.
        TakeCalls();
        log.Clear();
        EXPECT_EQ(Call(test.name, test.args), test.result);
        // The calls are compared after a Step, so work that a command puts off until then still
        // counts for its own row.
        Step();
        EXPECT_EQ(TakeCalls(), test.calls);
        EXPECT_EQ(log.Lines().empty() ? "" : log.Lines()[0], test.firstLogLine);
        EXPECT_THAT(log.Errors(), IsEmpty());
    }

    EXPECT_EQ(GetQuality().uiRenderScale, 0.8F);
    // Answers go to the oldest request first, so these three reach the subscription, the
    // unsubscription and the token request. A default PushResult counts as completed, hence
    // "subscribe true", while Faulted gives "unsubscribe false". The Step that follows lets the
    // callbacks run on the main thread, which Callback insists on.
    push.requests.Answer(PushResult{});
    push.requests.Answer(PushResult{.status = PushResult::Status::Faulted});
    push.requests.Answer(PushResult{.token = "token-2"});
    Step();
    // There is no "finish" entry: no ad had been loaded, so "start" got false and the second
    // callback of AdMobShowAd was not called.
    EXPECT_THAT(answers, ElementsAre("start false", "preload false", "subscribe true", "unsubscribe false",
                                     "token true"));
}

TEST_F(CommandsTest, AWrongArgumentIsAnErrorWithNoEffect) {
    struct Case {
        const char* name;
        std::vector<std::any> args;
        const char* error;
    };
    // A std::any is matched by its exact type, with no conversion. Thus 0.8 is a double and is
    // refused where 0.8F is accepted, and a ReviewCallback does not pass for the BoolCallback
    // wanted as param3.
    const Case cases[] = {
        {"NativeFacebookShare", {1}, "param1"},
        {"TrackEvent", {1}, "param1"},
        {"initDorAdiSDK", {true}, "param1"},
        {"OpenInAppReview", {Callback("")}, "param1"},
        {"GenerateShareGameLink", {"text"}, "param1"},
        {"AdMobShowAd", {"a", Callback(""), ReviewAnswer()}, "param3"},
        {"AdMobPreloadAd", {1}, "param1"},
        {"AdMobPreloadAdWithCallback", {"a", true}, "param2"},
        {"FMsgSubscribeAsync", {Callback(""), Callback("")}, "param1"},
        {"FMsgUnsubscribeAsync", {"news", "again"}, "param2"},
        {"FMsgGetTokenAsync", {"text"}, "param1"},
        {"UIRenderFactor", {0.8}, "param1 must be a float"},
        {"UIRenderFactor", {}, "param1 must be a float"},
        {"IsAdOpen", {}, "not loaded"},
    };
    // Unloads the configuration for the IsAdOpen row, which takes no argument and can fail only
    // for want of it.
    ClientConfig::Instance.reset();
    for (const auto& [name, args, error] : cases) {
        log.Clear();
        EXPECT_EQ(Call(name, args), "absent") << name;
        // ElementsAre with one matcher demands exactly one error, and that must name both the
        // command and the cause.
        EXPECT_THAT(log.Errors(), ElementsAre(AllOf(HasSubstr(name), HasSubstr(error))));
    }
    EXPECT_THAT(TakeCalls(), IsEmpty());
    EXPECT_THAT(answers, IsEmpty());
    EXPECT_EQ(GetQuality().uiRenderScale, 1);
}

// SDKUtil::Init is left out on purpose here: the stored preferences must not show through, and the
// share link command still returns true although it reaches no SDK.
TEST_F(CommandsTest, AttributionCommandsAreBlankBeforeTheServicesStart) {
    GetPreferences().SetInt("AF_IsSpecial", 1);
    GetPreferences().SetString("AF_MediaSource", "stored");
    EXPECT_EQ(Call("AFIsSpecialChannel"), "false");
    EXPECT_EQ(Call("AFGetMediaSource"), R"("")");
    EXPECT_EQ(Call("GenerateShareGameLink"), "true");
    EXPECT_THAT(TakeCalls(), IsEmpty());
}

TEST_F(CommandsTest, TheReviewReportsWhereItEnded) {
    Call("OpenInAppReview", {ReviewAnswer()});
    // A failed request is passed on to the callback but not logged as an error, unlike the failed
    // launch further down.
    review.request->Fail("StoreNotFound");
    Step();
    EXPECT_THAT(TakeCalls(), ElementsAre("review.RequestFlow"));
    EXPECT_THAT(log.Errors(), IsEmpty());

    for (const bool launches : {false, true}) {
        Call("OpenInAppReview", {ReviewAnswer()});
        // RequestFlow makes a new request object for each call, so review.request has to be read
        // after the command has run.
        review.request->reviewInfo = "ticket";
        review.request->Succeed();
        Advance(1);
        // This has to be an ASSERT: review.launch is null until LaunchFlow has been called, and in
        // the second pass it would still be the finished operation of the first.
        ASSERT_THAT(TakeCalls(), ElementsAre("review.RequestFlow", "review.LaunchFlow ticket"));
        launches ? review.launch->Succeed() : review.launch->Fail("Internal");
        Step();
    }
    EXPECT_THAT(answers,
                ElementsAre("false StoreNotFound", "false Internal", "true In - app review launch is done"));
    EXPECT_THAT(log.Errors(), ElementsAre("OpenAndroidReview requestFlowOperation Error:Internal"));
}

}  // namespace
