/*
 * Runs the ad manager against a scripted ad service, frame by frame. A test asks the manager for
 * something, then plays the service itself by answering the pending start or load or by raising
 * the ad's events, and Step runs the frame in which the manager acts on them. Results are read
 * from three records: answers for the game's callbacks, TakeCalls for what reached the service,
 * and the log. TakeCalls and TakeAnswers also empty their record, so a later check sees only what
 * came after. Near the end, real threads replace the scripted order.
 */
#include <future>

#include "scripted_phone.h"
#include "services/ad_mob_manager.h"

using namespace Patch;
using namespace Testing;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

struct AdsTest : PhoneTest {
    void StartService() {
        manager.InitializeAdMobWithPreloadAdIds({}, nullptr);
        ads.AnswerStart(true);
        Step();
    }
    // Needs a unit without a showable ad, since otherwise PreloadAd asks the service for nothing
    // and no load is there to answer. The recorded calls are dropped so that a test's next
    // TakeCalls begins after the load.
    std::shared_ptr<ScriptedAd> LoadAd() {
        manager.PreloadAd("unit", nullptr);
        auto ad = ads.AnswerLoad();
        Step();
        TakeCalls();
        return ad;
    }
    void Show() { manager.ShowAd("unit", Callback("start"), Callback("finish")); }

    AdMobManager& manager = AdMobManager::Instance();
};

TEST_F(AdsTest, AStartPreloadsTheUnitsInOrderAndHappensOnce) {
    manager.InitializeAdMobWithPreloadAdIds({"z", "a"}, Callback("first"));
    // A second request made before the first is answered adds its units, so "m" loads after "z"
    // and "a", but its callback is not run.
    manager.InitializeAdMobWithPreloadAdIds({"m"}, Callback("during"));
    // Asking about an unknown unit must not load it: the call list below has no entry for "asked".
    EXPECT_FALSE(manager.IsAdCanShow("asked"));
    EXPECT_FALSE(manager.IsAdPreloading("asked"));
    ads.AnswerStart(true);
    EXPECT_THAT(answers, IsEmpty());
    Step();
    // Once the service has started, a further request neither loads "late" nor answers "after".
    manager.InitializeAdMobWithPreloadAdIds({"late"}, Callback("after"));
    Step();
    EXPECT_THAT(answers, ElementsAre("first true"));
    EXPECT_THAT(TakeCalls(), ElementsAre("ads.Initialize", "ads.Load z", "ads.Load a", "ads.Load m"));
    EXPECT_TRUE(log.Contains("AdMob init callback  False,True"));
}

TEST_F(AdsTest, AFailedStartIsRetriedInRealTimeUntilItWorks) {
    // With game time stopped, the wait for the retry can end only if it is counted in real time.
    GetTime().timeScale = 0;
    manager.InitializeAdMobWithPreloadAdIds({"unit"}, Callback("start"));
    ads.AnswerStart(false);
    Step(0);
    EXPECT_THAT(answers, ElementsAre("start false"));

    // Step(0) let no time pass, so this stops one frame short of the 2 second wait and the Step
    // below reaches it.
    Advance(2 - frameSeconds);
    EXPECT_THAT(ads.starts, IsEmpty());
    Step();
    ads.AnswerStart(true);
    // A retry still running after the success would show up as a third ads.Initialize.
    Advance(40);
    EXPECT_THAT(TakeCalls(), ElementsAre("ads.Initialize", "ads.Initialize", "ads.Load unit"));
    EXPECT_FALSE(log.Contains("max Try Count"));
}

TEST_F(AdsTest, RetriesBackOffAndEnd) {
    manager.InitializeAdMobWithPreloadAdIds({}, nullptr);
    // Fails whatever start is pending, one second per turn. During a wait there is none, and the
    // turn just lets time pass.
    const auto failFor = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            if (!ads.starts.empty()) ads.AnswerStart(false);
            Step(1);
        }
    };
    // The five waits add up to 2 + 4 + 8 + 16 + 32 = 62 seconds, so 200 would be enough for a
    // sixth wait to show in the log.
    failFor(200);
    for (const int delay : {2, 4, 8, 16, 32}) EXPECT_TRUE(log.Contains(fmt::format("wait {} second", delay)));
    EXPECT_FALSE(log.Contains("wait 64 second"));
    // Each failure started a routine, and each routine gave up.
    EXPECT_EQ(log.Count("AdMob util max Try Count 5\uFFFD\uFFFDinit failed"), TakeCalls().size());

    // The record of calls was emptied above, so a start found now would be a new attempt after
    // giving up.
    failFor(200);
    EXPECT_THAT(TakeCalls(), IsEmpty());
}

TEST_F(AdsTest, AFailedLoadIsReportedAfterTheWait) {
    manager.PreloadAd("unit", Callback("first"));
    ads.loads.Answer(nullptr, AdError{"no fill", " (3)"});
    Step(0);
    Advance(2 - frameSeconds);
    EXPECT_TRUE(manager.IsAdPreloading("unit"));
    // The unit still counts as loading during the wait after a failure. Both requests are
    // therefore refused at once, with no frame in between and no second load.
    manager.PreloadAd("unit", Callback("preload"));
    manager.LoadOnDemand("unit", Callback("demand"));
    EXPECT_THAT(TakeAnswers(), ElementsAre("preload false", "demand false"));

    Step();
    EXPECT_THAT(TakeAnswers(), ElementsAre("first false"));
    EXPECT_FALSE(manager.IsAdPreloading("unit"));
    EXPECT_THAT(TakeCalls(), ElementsAre("ads.Load unit"));
    EXPECT_THAT(log.Errors(), ElementsAre("AdMob unit error=no fill (3) ", "AdMob unit ad load failed"));
}

TEST_F(AdsTest, OnlyPreloadingReplacesAnExpiredAd) {
    const auto ad = LoadAd();
    manager.PreloadAd("unit", Callback("fresh"));
    ad->showable = false;
    // An ad that can no longer be shown still counts as loaded here, so the answer is true and
    // nothing is loaded.
    manager.LoadOnDemand("unit", Callback("demand"));
    EXPECT_THAT(TakeCalls(), IsEmpty());

    // Preloading does look at whether the ad can be shown: it destroys the old one first, then
    // asks for another.
    manager.PreloadAd("unit", Callback("expired"));
    ads.AnswerLoad();
    Step();
    EXPECT_THAT(TakeCalls(), ElementsAre("ad.Destroy", "ads.Load unit"));
    EXPECT_THAT(answers, ElementsAre("fresh true", "demand true", "expired true"));
}

TEST_F(AdsTest, AShowThatCannotStartPreparesTheNext) {
    // The service has not been started, so this show is refused and starts it instead.
    Show();
    ads.AnswerStart(true);
    Step();
    Show();
    // An answer with neither ad nor error is a failed load too. Three seconds outlast the 2 second
    // wait, after which the next show may ask for a load again.
    ads.loads.Answer(nullptr, std::nullopt);
    Advance(3);
    Show();
    ads.AnswerLoad();
    Step();
    EXPECT_THAT(TakeAnswers(), ElementsAre("start false", "start false", "start false"));
    Show();
    EXPECT_THAT(TakeCalls(), ElementsAre("ads.Initialize", "ads.Load unit", "ads.Load unit", "ad.Show"));
}

TEST_F(AdsTest, TheFinishTellsWhetherThisAdsRewardCameInTime) {
    StartService();
    // o: opened, r: reward, c: closed, p: the game preloads the next ad, a dot: a frame.
    const std::pair<std::string, bool> cases[] = {{"o.r.c.", true}, {"o.c.", false}, {"ocr.", true},
                                                  {"o.c.r", false}, {"oc.", false},  {"or.p.c.", true}};
    // A reward counts until the frame that handles the close: "ocr." finishes true because all
    // three events wait for the same frame, while in "o.c.r" the finish has already gone out. That
    // late reward is still pending when the next case begins, and "oc." must finish false in spite
    // of it.
    for (const auto& [events, rewarded] : cases) {
        const auto ad = LoadAd();
        Show();
        manager.ShowAd("unit", Callback("intruder"), Callback("intruder"));
        for (const char event : events) {
            // The events come from other threads, as a real service may send them. Joining at once
            // keeps their order as written.
            if (event == 'o') std::thread(ad->listener.onOpened).join();
            if (event == 'r') std::thread(ad->reward, 10.0, "coins").join();
            if (event == 'c') std::thread(ad->listener.onClosed).join();
            if (event == 'p') manager.PreloadAd("unit", nullptr);
            if (event == '.') Step();
        }
        EXPECT_THAT(TakeAnswers(), ElementsAre("start true", fmt::format("finish {}", rewarded))) << events;
        EXPECT_THAT(TakeCalls(), testing::Contains("ad.Destroy").Times(1));
        EXPECT_THAT(ads.loads, IsEmpty()) << "nothing loads while the ad is on screen, nor by itself after";
    }
}

TEST_F(AdsTest, APreloadLeavesTheAdOnScreenAlone) {
    StartService();
    const auto ad = LoadAd();
    Show();
    ad->listener.onOpened();
    Step();
    // While the ad is on screen the two requests differ: a preload is refused, a load on demand is
    // told that the ad is there. Neither reaches the service.
    manager.PreloadAd("unit", Callback("preload"));
    manager.LoadOnDemand("unit", Callback("demand"));
    EXPECT_THAT(TakeCalls(), ElementsAre("ad.Show"));

    ad->reward(10, "coins");
    ad->listener.onClosed();
    Step();
    EXPECT_THAT(TakeAnswers(), ElementsAre("start true", "preload false", "demand true", "finish true"));
    EXPECT_THAT(TakeCalls(), ElementsAre("ad.Destroy"));

    manager.PreloadAd("unit", Callback("next"));
    const auto next = ads.AnswerLoad();
    Step();
    // The start callback waits for the opened event, which this ad does not raise, so only "next
    // true" is answered.
    Show();
    EXPECT_THAT(TakeAnswers(), ElementsAre("next true"));
    EXPECT_THAT(TakeCalls(), ElementsAre("ads.Load unit", "ad.Show"));
}

TEST_F(AdsTest, ASecondShowWhileTheAdIsOnScreenIsRefused) {
    StartService();
    const auto ad = LoadAd();
    manager.ShowAd("unit", Callback("first start"), Callback("first finish"));
    ad->listener.onOpened();
    Step();
    // Preloading here must not clear the playing state, or the second show would be let through.
    manager.PreloadAd("unit", nullptr);
    manager.ShowAd("unit", Callback("second start"), Callback("second finish"));
    ad->reward(10, "coins");
    ad->listener.onClosed();
    Step();
    EXPECT_THAT(answers, ElementsAre("first start true", "first finish true"));
    EXPECT_EQ(log.Count("AdMob unit is playing"), 1);
    EXPECT_EQ(log.Count("AdMob unit send reward: 10 coins"), 1);
    EXPECT_THAT(TakeCalls(), ElementsAre("ad.Show", "ad.Destroy"));
}

TEST_F(AdsTest, AFailedShowLoadsAnotherAdThatTheFirstOnesEventsLeaveAlone) {
    StartService();
    const auto ad = LoadAd();
    Show();
    // A failed show destroys the ad and loads another by itself, unlike an ad that closes
    // normally.
    ad->listener.onFailed({"expired", "code 1"});
    Step();
    EXPECT_THAT(TakeAnswers(), ElementsAre("start false"));
    EXPECT_THAT(TakeCalls(), ElementsAre("ad.Show", "ad.Destroy", "ads.Load unit"));

    const auto next = ads.AnswerLoad();
    Step();
    // The first ad keeps its listener after it is destroyed. Its events must not be taken for
    // those of the ad now held for the same unit.
    const auto lateEventsOfTheFirst = [&] {
        ad->listener.onOpened();
        ad->listener.onFailed({"expired", "code 1"});
        ad->listener.onClosed();
        Step();
    };
    lateEventsOfTheFirst();
    EXPECT_THAT(TakeAnswers(), IsEmpty());
    EXPECT_THAT(TakeCalls(), IsEmpty());

    // While the next ad is on screen, and before it has opened.
    Show();
    lateEventsOfTheFirst();
    EXPECT_THAT(TakeAnswers(), IsEmpty());
    next->listener.onOpened();
    next->listener.onClosed();
    Step();
    EXPECT_THAT(answers, ElementsAre("start true", "finish false"));
    EXPECT_THAT(TakeCalls(), ElementsAre("ad.Show", "ad.Destroy"));
}

TEST_F(AdsTest, CallbacksThatThrowDoNotBlockTheUnit) {
    StartService();
    const auto ad = LoadAd();
    const auto throwing = [](bool) { throw std::runtime_error("game bug"); };
    manager.ShowAd("unit", throwing, throwing);
    ad->listener.onOpened();
    ad->listener.onClosed();
    // Both events are pending, but the exception from the start callback ends this frame's work.
    // The close is kept for the next Step, where the finish callback throws in turn.
    Step();
    EXPECT_FALSE(log.Contains("ad closed"));
    Step();
    EXPECT_EQ(log.Count("game bug"), 2);

    LoadAd();
    Show();
    EXPECT_THAT(TakeCalls(), ElementsAre("ad.Show"));
}

TEST_F(AdsTest, AnswersForAManagerThatIsGoneAreDropped) {
    manager.PreloadAd("unit", Callback("load"));
    manager.Owner().Destroy();
    Step();
    // The answer arrives after the manager is destroyed, and must not reach the one that Instance
    // gives next.
    ads.AnswerLoad();
    AdMobManager& next = AdMobManager::Instance();
    Step();
    EXPECT_FALSE(next.IsAdCanShow("unit"));
    EXPECT_THAT(answers, IsEmpty());
}

// Nothing orders the service's threads with the frames here, so ThreadSanitizer sees any shared state.
TEST_F(AdsTest, TheServiceMayCallBackWhileFramesRun) {
    manager.InitializeAdMobWithPreloadAdIds({"unit"}, nullptr);
    const std::jthread starter(ads.starts.front(), std::vector<RewardedAds::Adapter>{{"other", true}});
    ASSERT_TRUE(StepUntil([&] { return manager.IsAdPreloading("unit"); }));

    const auto ad = std::make_shared<ScriptedAd>();
    const std::jthread loader(ads.loads.front(), ad, std::nullopt);
    ASSERT_TRUE(StepUntil([&] { return manager.IsAdCanShow("unit"); }));

    Show();
    // This reward may come before, between or after the player's events. The player sends its own
    // before closing, so the finish is true in every order.
    const std::jthread rewarder(ad->reward, 10.0, "coins");
    const std::jthread player([&] {
        ad->listener.onOpened();
        ad->listener.onClicked();
        ad->reward(10, "coins");
        ad->listener.onClosed();
    });
    ASSERT_TRUE(StepUntil([&] { return answers.size() == 2; }));
    EXPECT_THAT(answers, ElementsAre("start true", "finish true"));
}

using AdsInstanceTest = PhoneTest;

// Uses the plain fixture because the manager member of AdsTest would create the instance before
// the threads could ask for it.
TEST_F(AdsInstanceTest, ThreadsThatAskTogetherGetOneAdsManager) {
    const auto ask = [] { return &AdMobManager::Instance(); };
    auto first = std::async(std::launch::async, ask);
    auto second = std::async(std::launch::async, ask);
    EXPECT_EQ(first.get(), second.get());
    // Equal pointers alone would not reveal a spare manager left in the scene.
    EXPECT_EQ(GetScene().FindAll<AdMobManager>().size(), 1);
}

}  // namespace
