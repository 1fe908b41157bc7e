// A phone's SDKs that note what they are asked, and answer only when the test says so.
#pragma once

#include <fmt/format.h>

#include <deque>
#include <set>
#include <thread>

#include "launch/base/client_config.h"
#include "platform/core/json.h"
#include "platform/device/ad_consent.h"
#include "platform/device/analytics.h"
#include "platform/device/attribution.h"
#include "platform/device/crash_reporter.h"
#include "platform/device/java_bridge.h"
#include "platform/device/permissions.h"
#include "platform/device/push_messaging.h"
#include "platform/device/rewarded_ads.h"
#include "platform/device/social.h"
#include "platform/device/store_review.h"
#include "services/callbacks.h"
#include "support/test_engine.h"

namespace Testing {

using namespace Platform;
using Text = const std::string&;

/// The calls of all the SDKs, in order.
inline std::vector<std::string> sdkCalls;

// The shared list has no lock. Pending::Answer joins its thread before it returns, so a callback
// that makes a further request does not write at the same time as the test. The format is checked
// against the arguments at compile time.
template <typename... Args>
void Note(fmt::format_string<Args...> format, Args&&... args) {
    sdkCalls.push_back(fmt::format(format, std::forward<Args>(args)...));
}

// Taking the calls empties the list, so each check sees what has happened since the one before it.
inline std::vector<std::string> TakeCalls() {
    return std::exchange(sdkCalls, {});
}

/// Requests that wait for their answer.
template <typename Completion>
struct Pending : std::deque<Completion> {
    /// Answers the oldest from another thread, as an SDK may.
    template <typename... Args>
    void Answer(const Args&... args) {
        // The ASSERT returns from this function when nothing is waiting, before front() is used on
        // an empty deque. It needs a function that returns void.
        ASSERT_FALSE(this->empty()) << "nothing was asked";
        // The thread works on copies of the callback and its arguments, and the join means that
        // the callback has finished when Answer returns. An exception that leaves the callback
        // would end the whole test program.
        std::thread(this->front(), args...).join();
        // Removal comes last and takes the front. If the callback has asked for something new in
        // the meantime, that request is at the back and keeps its place.
        this->pop_front();
    }
};

// Setup calls go to the shared list, but tracked events are kept in a list of their own, so tests
// that compare the SDK calls do not see them.
struct ScriptedAnalytics final : Analytics {
    struct Tracked {
        std::string event;
        Properties properties;
        // A copy of the super properties as they were at the moment of tracking, so a later change
        // does not alter earlier events.
        Properties superProperties;
    };

    void Start(SceneObject& host, Text projectId, Text serverUrl) override {
        Note("analytics.Start {} {} {}", host.name, projectId, serverUrl);
    }
    void EnableAutoEvents(unsigned mask) override { Note("analytics.EnableAutoEvents {}", mask); }
    void SetLogging(bool enabled) override { Note("analytics.SetLogging {}", enabled); }
    void SetSuperProperties(const Properties& properties) override {
        // The note gives just the number of properties. The new set replaces the previous one and
        // is not merged with it.
        Note("analytics.SetSuperProperties {}", properties.size());
        superProperties = properties;
    }
    void Track(Text event, const Properties& properties) override {
        tracked.push_back({event, properties, superProperties});
    }
    void TrackFirstTime(Text event) override { Note("analytics.TrackFirstTime {}", event); }
    std::string DistinctId() override { return "distinct-7"; }
    // The slash and the letter outside ASCII both need escaping when the id becomes part of a URL.
    std::string DeviceId() override { return "device/é"; }
    Properties PresetProperties() override { return {{"os", "Test OS"}, {"screen_width", 2400}}; }

    Properties superProperties;
    std::vector<Tracked> tracked;
};

// Pairs are noted as JSON, so one string shows both their content and their order: a single pair
// gives attribution.GenerateInviteLink {"from":"me"}. Nothing is answered from here. A test that
// needs conversion data calls the inherited callback itself.
struct ScriptedAttribution final : Attribution {
    void SetDebug(bool enabled) override { Note("attribution.SetDebug {}", enabled); }
    void Configure(Text key, Text appId) override { Note("attribution.Configure {} {}", key, appId); }
    void SetCustomerUserId(Text id) override { Note("attribution.SetCustomerUserId {}", id); }
    void WaitForTrackingAuthorization(int seconds) override { Note("attribution.Wait {}", seconds); }
    void SetInviteTemplate(Text id) override { Note("attribution.SetInviteTemplate {}", id); }
    void Start() override { Note("attribution.Start"); }
    void SendEvent(Text name, const TextPairs& values) override {
        Note("attribution.SendEvent {} {}", name, DumpJson(ToJsonObject(values)));
    }
    void SetAdditionalData(const TextPairs& data) override {
        Note("attribution.SetAdditionalData {}", DumpJson(ToJsonObject(data)));
    }
    void GenerateInviteLink(const TextPairs& parameters) override {
        Note("attribution.GenerateInviteLink {}", DumpJson(ToJsonObject(parameters)));
    }
    std::string InstallationId() override { return "installation-3"; }
    // Debug entries are stored as name|text in their own list and do not show up among the SDK
    // calls.
    void DebugLog(Text name, Text text) override { debugLog.push_back(name + '|' + text); }

    std::vector<std::string> debugLog;
};

struct ScriptedCrashReporter final : CrashReporter {
    void Start(Text appId) override { Note("crash.Start {}", appId); }
    void AddSceneData(Text key, Text value) override { Note("crash.AddSceneData {}={}", key, value); }
};

// Initialize keeps the completion, and the test calls finish when the SDK is to be ready. Calling
// it does not change initialized, so a test that needs both sets both.
struct ScriptedSocial final : Social {
    void Initialize(std::function<void()> done) override {
        Note("social.Initialize");
        // The call is noted before the exception, so a failed attempt still shows. In that case
        // finish is not set.
        if (broken) throw std::runtime_error("no social SDK");
        finish = std::move(done);
    }
    bool IsInitialized() const override { return initialized; }
    void ActivateApp() override { Note("social.ActivateApp"); }
    std::string AppId() const override { return "social-5"; }

    std::function<void()> finish;
    bool broken = false;
    bool initialized = false;
};

/// Every method exists, and gives what `results` holds under its name, or else null.
struct ScriptedJava final : JavaBridge {
    // An object that knows only its class name and passes its calls on to the bridge. It refers to
    // the bridge without owning it, so it must not outlive it.
    struct Instance final : JavaObject {
        Instance(ScriptedJava& owner, std::string className) : java(owner), name(std::move(className)) {}
        JavaValue Invoke(Text method, const JavaArguments& arguments) override {
            return java.Answer(name, method, arguments);
        }
        JavaValue Field(Text /*name*/) override { return {}; }

        ScriptedJava& java;
        std::string name;
    };

    JavaValue InvokeStatic(Text className, Text method, const JavaArguments& arguments) override {
        // The static method "Instance" stands for a singleton's getter: it returns an object of
        // that class and is not noted. Like New, it therefore leaves no trace in the calls a test
        // compares.
        return method == "Instance" ? New(className) : Answer(className, method, arguments);
    }
    JavaRef New(Text className) override { return std::make_shared<Instance>(*this, className); }
    // The activity is an object named "activity", which is how it appears in a noted argument
    // list.
    JavaRef CurrentActivity() override { return New("activity"); }

    JavaValue Answer(Text className, Text method, const JavaArguments& arguments) {
        std::vector<std::string> shown;
        for (const JavaValue& argument : arguments) {
            // The overloads of Show choose the form by type: null as null, an object as its name,
            // a list of texts as JSON, and the rest as fmt prints them. A text therefore has no
            // quotes and 1.5 stays 1.5.
            shown.push_back(std::visit([](const auto& value) { return Show(value); }, argument));
        }
        Note("{}.{}({})", className, method, fmt::join(shown, ", "));
        // The note comes first, so a call that throws is still in the list.
        if (broken) throw JavaError("Java threw");
        // The result is looked up by method name alone, so two classes with a method of the same
        // name share one entry.
        return results[method];
    }
    static std::string Show(JavaNull) { return "null"; }
    // The cast to a reference throws if the object was not made by this bridge.
    static std::string Show(const JavaRef& object) { return dynamic_cast<Instance&>(*object).name; }
    static std::string Show(const std::vector<std::string>& texts) { return DumpJson(texts); }
    static std::string Show(const auto& value) { return fmt::format("{}", value); }

    std::map<std::string, JavaValue> results;
    bool broken = false;
};

// What is granted and what is answered are independent: answering a request does not add to
// granted, so a test that wants later checks to succeed fills the set itself.
struct ScriptedPermissions final : Permissions {
    bool IsGranted(Text permission) const override { return granted.contains(permission); }
    void Request(Text permission, std::function<void(Answer)> answered) override {
        Note("permissions.Request {}", permission);
        requests.push_back(std::move(answered));
    }

    std::set<std::string> granted;
    Pending<std::function<void(Answer)>> requests;
};

struct ScriptedPush final : PushMessaging {
    using Checked = std::function<void(std::optional<std::string>)>;

    void CheckDependencies(Checked done) override {
        Note("push.CheckDependencies");
        checks.push_back(std::move(done));
    }
    // An empty optional removes the listener. The call is not noted, so tests look at the listener
    // field instead.
    void SetListener(std::optional<Listener> newListener) override { listener = std::move(newListener); }
    void RequestPermission(Completion done) override { Ask("RequestPermission", std::move(done)); }
    void Subscribe(Text topic, Completion done) override { Ask("Subscribe " + topic, std::move(done)); }
    void Unsubscribe(Text topic, Completion done) override { Ask("Unsubscribe " + topic, std::move(done)); }
    void GetToken(Completion done) override { Ask("GetToken", std::move(done)); }

    // The permission, topic and token requests share one queue, so they are answered in the order
    // they were asked, whatever their kind. Dependency checks wait in a queue of their own because
    // their callback has another type.
    void Ask(Text what, Completion done) {
        Note("push.{}", what);
        requests.push_back(std::move(done));
    }

    std::optional<Listener> listener;
    Pending<Checked> checks;
    Pending<Completion> requests;
};

// An ad that can be shown once. The test plays the SDK's part by calling the stored listener and
// reward handler.
struct ScriptedAd final : RewardedAd {
    void SetListener(Listener newListener) override { listener = std::move(newListener); }
    bool CanShow() const override { return showable; }
    void Show(RewardHandler onReward) override {
        Note("ad.Show");
        // After this CanShow is false, so code that asks first will not show the same ad twice.
        showable = false;
        reward = std::move(onReward);
    }
    void Destroy() override { Note("ad.Destroy"); }

    bool showable = true;
    Listener listener;
    RewardHandler reward;
};

struct ScriptedAds final : RewardedAds {
    void RaiseEventsOnMainThread() override { Note("ads.RaiseEventsOnMainThread"); }
    void Initialize(Initialized done) override {
        Note("ads.Initialize");
        starts.push_back(std::move(done));
    }
    void Load(Text adUnitId, Loaded done) override {
        Note("ads.Load {}", adUnitId);
        loads.push_back(std::move(done));
    }

    // The first adapter is never ready. With true, one of two is ready, and with false, none is.
    void AnswerStart(bool ready) { starts.Answer(std::vector<Adapter>{{"idle", false}, {"other", ready}}); }
    // Completes the oldest load with a new ad and no error, and returns the same ad, so the test
    // can go on to control what the caller received.
    std::shared_ptr<ScriptedAd> AnswerLoad() {
        auto ad = std::make_shared<ScriptedAd>();
        loads.Answer(ad, std::nullopt);
        return ad;
    }

    Pending<Initialized> starts;
    Pending<Loaded> loads;
};

struct ScriptedConsent final : AdConsent {
    void Update(const Request& request, Completion done) override {
        // These expectations run for each update in any test, so a request with the under-age flag
        // or debug settings fails wherever it is made.
        EXPECT_FALSE(request.underAgeOfConsent);
        EXPECT_TRUE(request.debugGeography.empty() && request.testDeviceIds.empty());
        Ask("Update", std::move(done));
    }
    void ShowFormIfRequired(Completion done) override { Ask("ShowFormIfRequired", std::move(done)); }
    void ShowPrivacyOptionsForm(Completion done) override { Ask("ShowPrivacyOptionsForm", std::move(done)); }
    // The reset is not noted among the calls. It shows in the status, which then forbids ads until
    // a new answer changes it.
    void Reset() override { status = Status::Unknown; }
    Status CurrentStatus() const override { return status; }
    // Both this and PrivacyOptionsRequired follow from the status: Obtained gives true for the two
    // of them, NotRequired allows ads but needs no privacy options, and Required and Unknown give
    // false for both.
    bool CanRequestAds() const override {
        return status == Status::Obtained || status == Status::NotRequired;
    }
    bool PrivacyOptionsRequired() const override { return status == Status::Obtained; }

    // The update and the two forms wait in one queue. Answering does not touch the status, so a
    // test sets it beforehand.
    void Ask(Text what, Completion done) {
        Note("consent.{}", what);
        requests.push_back(std::move(done));
    }

    Status status = Status::Unknown;
    Pending<Completion> requests;
};

// The test and the caller share each object, so Succeed or Fail on it here is what the caller
// sees. Both pointers are null until the first call, and a new call replaces the previous object.
struct ScriptedReview final : StoreReview {
    std::shared_ptr<FlowRequest> RequestFlow() override {
        Note("review.RequestFlow");
        return request = std::make_shared<FlowRequest>();
    }
    std::shared_ptr<Operation> LaunchFlow(Text reviewInfo) override {
        Note("review.LaunchFlow {}", reviewInfo);
        return launch = std::make_shared<Operation>();
    }

    std::shared_ptr<FlowRequest> request;
    std::shared_ptr<Operation> launch;
};

/// An engine with all of the above, and a loaded client configuration.
struct PhoneTest : testing::Test, TestEngine {
    // The engine base is built first, then the members below provide their services to it, and
    // this body runs last. The call list and the client configuration are global and survive a
    // test, so both are set afresh here. A test that passes its own adjustment does so in place of
    // UseKeys and has to call that too if it needs the keys.
    explicit PhoneTest(const Adjust& adjust = UseKeys) : TestEngine(adjust) {
        sdkCalls.clear();
        Patch::ClientConfig::Instance = Patch::ClientConfig{
            .serverList = {{.serverId = 2, .app_id = "game", .source_channel_code = "store"}},
            .selectSeverType = 2};
    }

    static void UseKeys(EngineOptions& options) {
        options.settings = Settings::Parse(R"({"platform": "android", "services": {
            "analytics": {"projectId": "live-id", "debugProjectId": "debug-id", "serverUrl": "https://a.test/"},
            "attribution": {"devKey": "dev-key", "appId": "0123456789", "inviteTemplate": "abcd"},
            "crashReports": {"androidId": "crash-id", "iosId": "ios-id"}}})");
    }

    template <typename Interface, typename Scripted>
    static Scripted& Provide() {
        // The cast relies on Provide returning the very object it was given, so Scripted must be
        // the type that was just created.
        return static_cast<Scripted&>(GetServices().Provide<Interface>(std::make_shared<Scripted>()));
    }

    /// Adds "<name> <result>" to `answers`, and insists on the main thread.
    Patch::BoolCallback Callback(const std::string& name) {
        // The thread is recorded when the callback is made, so Callback itself has to be called on
        // the main thread. The lambda holds the fixture by pointer and must not run after the test
        // has ended.
        return [this, name, mainThread = std::this_thread::get_id()](bool result) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            answers.push_back(fmt::format("{} {}", name, result));
        };
    }
    // Leaves the list empty, so a loop can check the answers of one pass at a time.
    std::vector<std::string> TakeAnswers() { return std::exchange(answers, {}); }

    // These initializers register the services as well as naming them, so they are in place before
    // the constructor body and the test run.
    ScriptedAnalytics& analytics = Provide<Analytics, ScriptedAnalytics>();
    ScriptedAttribution& attribution = Provide<Attribution, ScriptedAttribution>();
    ScriptedCrashReporter& crashReporter = Provide<CrashReporter, ScriptedCrashReporter>();
    ScriptedSocial& social = Provide<Social, ScriptedSocial>();
    ScriptedJava& java = Provide<JavaBridge, ScriptedJava>();
    ScriptedPermissions& permissions = Provide<Permissions, ScriptedPermissions>();
    ScriptedPush& push = Provide<PushMessaging, ScriptedPush>();
    ScriptedAds& ads = Provide<RewardedAds, ScriptedAds>();
    ScriptedConsent& consent = Provide<AdConsent, ScriptedConsent>();
    ScriptedReview& review = Provide<StoreReview, ScriptedReview>();
    std::vector<std::string> answers;
};

}  // namespace Testing
