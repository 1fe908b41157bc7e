/*
 * Checks when routines run, wait, fail and end. Each note carries the frame number in which it was
 * made, so a list of notes shows both order and timing. A routine runs at once until something
 * makes it wait, and awaiting another routine costs no frame of its own.
 */
#include "platform/engine/routine.h"

#include "support/test_engine.h"

using namespace Platform;
using testing::ElementsAre;

namespace {

struct RoutineTest : testing::Test, Testing::TestEngine {
    Routine Note(std::string text) {
        notes.push_back(fmt::format("{}@{}", text, GetTime().FrameCount()));
        co_return;
    }
    Routine Child(bool fail) {
        co_await Note("child");
        co_await NextFrame();
        if (fail) throw std::runtime_error("child failed");
    }
    Routine Parent(bool fail) {
        co_await Child(fail);
        co_await Note("parent");
    }
    Routine WaitFor(std::shared_ptr<Operation> operation) {
        co_await operation;
        co_await Note("waited");
    }
    Routine After(Wait wait) { co_await wait; }
    // The coroutine's frame holds a copy of the pointer, so the count falls back to 1 only when
    // that frame has been destroyed.
    Routine DestroyHost(std::shared_ptr<int> /*heldByTheFrame*/) {
        co_await NextFrame();
        host.Owner().Destroy();
        // The child still runs up to its first wait, giving "child@1", but with the host gone it
        // is never resumed and "parent" is not noted.
        co_await Parent(false);
    }

    Component& host = Add<Component>();
    std::vector<std::string> notes;
};

TEST_F(RoutineTest, RunsAtOnceAndGoesOnInTheFrameInWhichItsChildEnds) {
    // The post runs within the first step, so the routine starts in frame 1 and its child ends in
    // frame 2.
    GetMainThread()->Post([&] { host.StartRoutine(Parent(false)); });
    Step();
    EXPECT_THAT(notes, ElementsAre("child@1"));
    Step();
    EXPECT_THAT(notes, ElementsAre("child@1", "parent@2"));
}

TEST_F(RoutineTest, AChildsExceptionEndsTheWholeRoutineButNotOneThatOnlyWaitsForIt) {
    const auto failing = host.StartRoutine(Parent(true));
    host.StartRoutine(WaitFor(failing));
    Step();
    EXPECT_EQ(failing->Error(), "child failed");
    EXPECT_TRUE(log.Contains("child failed"));
    // The operation is already over, so this wait ends at once, and the failure is not passed on
    // to the one who waited.
    EXPECT_TRUE(host.StartRoutine(WaitFor(failing))->Succeeded());
    EXPECT_THAT(notes, ElementsAre("child@0", "waited@1", "waited@1"));
}

TEST_F(RoutineTest, GameSecondsAreScaledAndCappedAndRealSecondsAreNot) {
    const auto game = host.StartRoutine(After(WaitSeconds(1)));
    const auto real = host.StartRoutine(After(WaitRealSeconds(5)));
    Step(5);
    EXPECT_TRUE(real->IsDone());
    GetTime().timeScale = 0.5F;
    // At half speed this adds 0.625 game seconds and the next advance 0.0625. For the results to
    // hold, the step of five seconds must have counted as roughly 0.31 to 0.375.
    Advance(1.25);
    EXPECT_FALSE(game->IsDone());
    Advance(0.125);
    EXPECT_TRUE(game->IsDone());
}

TEST_F(RoutineTest, EndsWithItsHostEvenWhenItDestroysTheHostItself) {
    const auto held = std::make_shared<int>();
    const auto routine = host.StartRoutine(DestroyHost(held));
    Advance(0.1);
    EXPECT_THAT(notes, ElementsAre("child@1"));
    EXPECT_TRUE(routine->IsDone() && !routine->Succeeded());
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
