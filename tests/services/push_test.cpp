/*
 * Drives the push service from its availability check through the listener and the permission to
 * tokens, topics and messages. Answers from the scripted service arrive on another thread, and a
 * Step then brings their effects to the main thread. Tokens are the exception: the listener may
 * set one on the service's own thread, so the last test reads the stored token while it changes.
 */
#include <atomic>

#include "scripted_phone.h"
#include "services/firebase_sdk_util.h"

using namespace Patch::FirebaseSDKUtil;
using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;
using Status = PushResult::Status;

namespace {

using PushTest = PhoneTest;

TEST_F(PushTest, ListensAndAsksForPermissionOnlyOnceTheServiceIsAvailable) {
    InitFirebase();
    push.checks.Answer("UnavailableMissing");
    Step();
    EXPECT_THAT(log.Errors(), ElementsAre("Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_FALSE(push.listener);

    // A failed check does not rule out another try: the second call checks the dependencies again.
    // An answer of nullopt means that nothing is missing.
    InitFirebase();
    push.checks.Answer(std::nullopt);
    EXPECT_FALSE(push.listener) << "that is for the main thread to do";
    Step();
    EXPECT_TRUE(push.listener);
    EXPECT_THAT(TakeCalls(),
                ElementsAre("push.CheckDependencies", "push.CheckDependencies", "push.RequestPermission",
                            "permissions.Request android.permission.POST_NOTIFICATIONS"));
    permissions.requests.Answer(Permissions::Answer::DeniedForGood);
    EXPECT_TRUE(log.Contains("PermissionDeniedAndDontAskAgain android.permission.POST_NOTIFICATIONS"));
    // This answers push.RequestPermission, which is separate from the Android permission answered
    // just before.
    push.requests.Answer(PushResult{});
    Step();
    EXPECT_TRUE(log.Contains("Firebase:RequestPermissionAsync completed"));

    permissions.granted = {"android.permission.POST_NOTIFICATIONS"};
    // Once the permission is granted, asking again reaches no SDK.
    RequestNotificationPermission();
    EXPECT_THAT(TakeCalls(), IsEmpty());
    CleanupFirebase();
    EXPECT_FALSE(push.listener);
}

TEST_F(PushTest, OnlyACompletedRequestWithATokenReplacesTheToken) {
    // The first row stores secret-1 and the others must leave it in place: an empty token, a
    // cancelled request that still carries one, and a failure. An error with a code is logged as
    // "Error.Offline: no route", one without a code as its bare message.
    const std::pair<PushResult, const char*> cases[] = {
        {{.token = "secret-1"}, "token true"},
        {{.token = ""}, "token false"},
        {{.status = Status::Cancelled, .token = "secret-2"}, "token false"},
        {{.status = Status::Faulted, .errors = {{"Offline", "no route"}, {"", "other"}}}, "token false"},
    };
    for (const auto& [result, answer] : cases) {
        GetTokenAsync(Callback("token"));
        push.requests.Answer(result);
        Step();
        EXPECT_THAT(TakeAnswers(), ElementsAre(answer));
        EXPECT_EQ(GetMessagingToken(), "secret-1");
    }
    EXPECT_THAT(log.Lines(), testing::IsSupersetOf({"Firebase:GetTokenAsync canceled.",
                                                    "Firebase:GetTokenAsync encounted an error.",
                                                    "Firebase:Error.Offline: no route", "Firebase:other"}));
    // The tokens in the table share the word "secret", so this one search covers them.
    EXPECT_FALSE(log.Contains("secret"));
}

TEST_F(PushTest, ATopicRequestLogsHowItEndedOnlyForACallback) {
    SubscribeAsync("news", nullptr);
    UnsubscribeAsync("news", nullptr);
    SubscribeAsync("sale", Callback("subscribe"));
    UnsubscribeAsync("sale", Callback("unsubscribe"));
    // The four answers go to the requests in the order they were made. The first two belong to
    // "news", which has no callback, so neither the completion nor the cancellation is logged. The
    // "Subscribed to" and "Unsubscribed from" lines come at the time of the request, before any
    // answer is known.
    push.requests.Answer(PushResult{});
    push.requests.Answer(PushResult{.status = Status::Cancelled});
    push.requests.Answer(PushResult{.status = Status::Faulted, .errors = {{"Offline", "no route"}}});
    push.requests.Answer(PushResult{});
    Step();
    EXPECT_THAT(answers, ElementsAre("subscribe false", "unsubscribe true"));
    EXPECT_THAT(TakeCalls(), ElementsAre("push.Subscribe news", "push.Unsubscribe news",
                                         "push.Subscribe sale", "push.Unsubscribe sale"));
    EXPECT_THAT(log.Lines(),
                ElementsAre("Firebase:Subscribed to news", "Firebase:Unsubscribed fromnews",
                            "Firebase:Subscribed to sale", "Firebase:Unsubscribed fromsale",
                            "Firebase:SubscribeAsync encounted an error.", "Firebase:Error.Offline: no route",
                            "Firebase:UnsubscribeAsync completed"));
}

TEST_F(PushTest, AMessageIsLoggedAsFarAsItGoes) {
    // An empty message logs its heading and nothing for the missing parts.
    Firebase_OnMessageReceived({});
    Firebase_OnMessageReceived({.notification = PushMessage::Notification{"Hi", "Come back", "news"},
                                .from = "/topics/all",
                                .link = "orvi://home",
                                .data = {{"z", "1"}, {"a", "2"}}});
    EXPECT_THAT(log.Lines(), ElementsAre("Firebase:Received a new message", "Firebase:Received a new message",
                                         "Firebase:title: Hi", "Firebase:body: Come back",
                                         "Firebase:android channel_id: news", "Firebase:from: /topics/all",
                                         "Firebase:link: orvi://home", "Firebase:data:", "Firebase:  z: 1",
                                         "Firebase:  a: 2"));
}

TEST_F(PushTest, TheTokenMayChangeOnTheServicesThreadWhileItIsRead) {
    InitializeFirebaseMessaging();
    // The tokens differ in length and in letter, so a read that mixed two of them would match
    // neither.
    const std::string tokens[] = {std::string(100, 'a'), std::string(200, 'b')};
    std::atomic<bool> finished = false;
    // The thread is declared after the tokens and the flag, so it is joined before they are
    // destroyed, even when the ASSERT below leaves the test early.
    const std::jthread service([&] {
        // The last pass has i = 1999, which is odd, so tokens[1] is the final value. The flag is
        // set after it, so the reader cannot stop too soon.
        for (int i = 0; i < 2000; ++i) push.listener->onToken(tokens[i % 2]);
        finished = true;
    });
    while (!finished) ASSERT_THAT(GetMessagingToken(), testing::AnyOf("", tokens[0], tokens[1]));
    EXPECT_EQ(GetMessagingToken(), tokens[1]);
}

}  // namespace
