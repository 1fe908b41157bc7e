/*
 * Drives the desktop versions of analytics, ad consent and the Java bridge, and judges the first
 * two largely by what they leave in the "services" folder. NextRun ends one run and begins another
 * on the same data, so whatever is still known afterwards was stored. Journal picks one field out
 * of the lines of a journal, which lets a test compare a whole history at once. Analytics has to
 * be started before it writes, and several tests depend on what happens before that.
 */
#include <sys/resource.h>

#include <csignal>

#include "platform/device/ad_consent.h"
#include "platform/device/analytics.h"
#include "platform/device/desktop/service_files.h"
#include "platform/device/java_bridge.h"
#include "platform/device/java_classes.h"
#include "support/desktop_services_fixture.h"

using namespace Platform;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;
namespace fs = std::filesystem;

namespace {

struct DesktopBackendsTest : Testing::DesktopServicesTest {
    static Analytics& StartAnalytics(unsigned autoEvents = 0) {
        auto& analytics = GetServices().Get<Analytics>();
        analytics.Start(GetScene().Create("Analytics"), "project", "");
        analytics.EnableAutoEvents(autoEvents);
        return analytics;
    }
    static ServiceFiles& Files() { return GetServices().Get<ServiceFiles>(); }

    const fs::path folder = dataFolder / "services";
};

TEST_F(DesktopBackendsTest, EarlyEventsAreHeldAsTheyWereThen) {
    auto& analytics = GetServices().Get<Analytics>();
    // An event takes the super properties of the moment it is tracked, and its own values win:
    // "early" keeps level 1 and its size 0.1 instead of 9. The second call replaces level and
    // leaves size alone, so "late" has level 2 and size 9.
    analytics.SetSuperProperties({{"level", 1}, {"size", 9}});
    analytics.Track("early", {{"size", 0.1F}});
    Step(5);
    analytics.SetSuperProperties({{"level", 2}});
    EXPECT_FALSE(fs::exists(folder));

    // The line break and the invalid byte in the name must not split or spoil the journal line, or
    // the lists below would not have exactly two entries.
    StartAnalytics().Track("late\n\xff", {});
    EXPECT_THAT(Journal("analytics", "/properties"),
                ElementsAre(R"({"size":0.1,"level":1})", R"({"level":2,"size":9})"));
    EXPECT_THAT(Journal("analytics", "/time"), ElementsAre("1700000000", "1700000005"));
    EXPECT_THAT(Journal("analytics", "/projectId"), testing::Each("project"));
}

TEST_F(DesktopBackendsTest, IdsAndFirstTimesOutliveTheRun) {
    constexpr unsigned all = Analytics::AppStart | Analytics::AppEnd | Analytics::AppInstall;
    StartAnalytics(all).TrackFirstTime("first");
    // Losing focus already records app_end, so the end of this run must not add another. The
    // second run never loses focus and gets its app_end from NextRun. The third does not start
    // analytics and records nothing, yet still knows the id.
    GetEngine().SetFocus(false);
    NextRun();
    StartAnalytics(all).TrackFirstTime("first");
    NextRun();
    EXPECT_THAT(Journal("analytics", "/event"),
                ElementsAre("app_install", "app_start", "first", "app_end", "app_start", "app_end"));
    const std::string id = GetServices().Get<Analytics>().DistinctId();
    EXPECT_THAT(Journal("analytics", "/distinctId"), testing::Each(id));

    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    for (const auto& file : fs::directory_iterator(folder)) {
        EXPECT_EQ(file.status().permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;
    }

    // An id of the wrong type counts as none: a new one of 32 characters is made instead of
    // failing or using the 5.
    Testing::WriteFile(folder / "state.json", R"({"analytics.distinctId": 5})");
    NextRun();
    EXPECT_THAT(GetServices().Get<Analytics>().DistinctId(), AllOf(testing::SizeIs(32), testing::Ne(id)));
}

TEST_F(DesktopBackendsTest, AFirstTimeEventThatWasNotWrittenIsStillDue) {
    // A folder in the journal's place makes the append fail. The event may be marked as sent only
    // after a successful write, otherwise the second run would skip it and it would be lost.
    fs::create_directories(folder / "analytics.jsonl");
    StartAnalytics().TrackFirstTime("first");
    fs::remove(folder / "analytics.jsonl");
    NextRun();
    StartAnalytics().TrackFirstTime("first");
    EXPECT_THAT(Journal("analytics", "/event"), ElementsAre("first"));
}

TEST_F(DesktopBackendsTest, AJournalIsBoundedAndKeepsTheNewest) {
    // Two lines of two fifths fit within the limit and a third does not, so the seventh line is
    // the first in a new file and the lines before it can be dropped.
    const std::string filler(ServiceFiles::maxJournalSize * 2 / 5, 'x');
    for (int i = 1; i <= 7; ++i) Files().Append("big", {{"number", i}, {"filler", filler}});
    // At six fifths of the limit this line is too large for any file, but it is still kept. It has
    // no number, which is why the list ends with an empty entry.
    Files().Append("big", {{"filler", filler + filler + filler}});

    EXPECT_THAT(Journal("big", "/number"), ElementsAre("7", ""));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2);
    EXPECT_LE(fs::file_size(folder / "big.jsonl.1"), ServiceFiles::maxJournalSize);
}

TEST_F(DesktopBackendsTest, AFullDiskLeavesNoHalfLine) {
    Files().Append("journal", {{"number", 1}});
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // The limit on file size plays the full disk. Ten bytes of room let a line begin but not end,
    // which is the case that could leave half a line behind.
    const rlimit tight{fs::file_size(folder / "journal.jsonl") + 10, usual.rlim_max};
    // The default action of this signal would end the process; when it is ignored, the write fails
    // with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tight);
    // The second append runs only if the first reports failure, so both are tried when all goes as
    // expected.
    const bool written =
        Files().Append("journal", {{"number", 2}}) || Files().Append("journal", {{"number", 3}});
    // The limit holds for every file this process writes, so it is lifted before anything else is
    // done.
    setrlimit(RLIMIT_FSIZE, &usual);

    Files().Append("journal", {{"number", 4}});
    EXPECT_FALSE(written);
    EXPECT_THAT(Journal("journal", "/number"), ElementsAre("1", "4"));
    EXPECT_EQ(log.Lines(Log::Level::Warning).size(), 1);
}

TEST_F(DesktopBackendsTest, AWrongSettingIsNamedAndNotQuoted) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("secret")", R"("services": expected an object)"},
        {R"({"push": "secret"})", R"("services.push": expected an object)"},
        {R"({"attribution": {"devKey": ["secret"]}})", R"("services.attribution": "devKey": expected)"},
        {R"({"ads": {"outcome": "secret"}})", R"("outcome": expected one of "rewarded", "skipped")"},
    };
    // Each wrong value contains the word "secret". The error has to give the path and the expected
    // kind without repeating that value.
    for (const auto& test : cases) {
        EXPECT_THAT([&] { NextRun(test.first); },
                    ThrowsMessage<JsonError>(AllOf(HasSubstr(test.second), Not(HasSubstr("secret")))));
    }
}

TEST_F(DesktopBackendsTest, ConsentIsKeptOnlyOnceGivenAndWhileItStands) {
    const auto run = [&](const std::string& outcome) -> AdConsent& {
        NextRun(R"({"consent": {"outcome": ")" + outcome + R"("}})");
        return GetServices().Get<AdConsent>();
    };
    const auto ask = [&](AdConsent& consent) {
        consent.Update({}, [](const auto&) {});
        consent.ShowFormIfRequired([](const auto&) {});
        // The answer arrives with a later step, so permission must not be there yet, even when the
        // outcome is "granted".
        EXPECT_FALSE(consent.CanRequestAds());
        Step();
        return consent.CanRequestAds();
    };
    // A refusal is not remembered, so the second run can ask again. The consent given there holds
    // in the third run without asking, but not in the fourth, whose setting says "declined". After
    // Reset, a run set to "granted" has to ask again too.
    EXPECT_FALSE(ask(run("declined")));
    EXPECT_TRUE(ask(run("granted")));
    EXPECT_TRUE(run("granted").CanRequestAds());
    EXPECT_FALSE(run("declined").CanRequestAds());
    run("granted").Reset();
    EXPECT_FALSE(run("granted").CanRequestAds());
}

TEST_F(DesktopBackendsTest, TheJavaBridgeNamesWhatItDoesNotKnow) {
    auto& java = GetServices().Get<JavaBridge>();
    const JavaRef adapter = java.InstanceOf(JavaClass::adapter);
    const JavaRef activity = java.CurrentActivity();
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { java.InstanceOf("com.example.Missing"); }, "com.example.Missing"},
        {[&] { java.New("com.example.Missing"); }, "com.example.Missing"},
        {[&] { adapter->Invoke("Vibrate", {activity}); }, "OrviAdapter has no method Vibrate"},
        {[&] { adapter->Invoke("GetDeviceID", {}); }, "takes 0 arguments"},
        {[&] {
             // The number of arguments is right and only the type is wrong, so the count alone is
             // not enough of a check.
             adapter->Invoke("StartUpdateApk", {activity, 5});
         },
         "StartUpdateApk has the wrong type"},
        {[&] { adapter->Field("size"); }, "no field size"},
        {[&] {
             // The activity is a valid reference, but not to the bundle this method takes.
             java.InstanceOf(JavaClass::loginSdk)->Invoke("trackEvent", {"e", activity});
         },
         "bundle"},
    };
    for (const auto& [call, message] : cases) EXPECT_THAT(call, ThrowsMessage<JavaError>(HasSubstr(message)));
}

}  // namespace
