/*
 * Checks the lifetime of the two kinds of singleton: one created on first use and kept until it is
 * released, the other searched for among the scene's components.
 */
#include "launch/base/singleton.h"

#include "launch/base/scene_singleton.h"
#include "support/test_engine.h"

namespace Game {

struct Director : Patch::SceneSingleton<Director> {};

struct Ledger : Patch::Singleton<Ledger> {
    // Asks for the instance while it is still being constructed; the answer must be null, not a
    // second construction.
    Ledger* seenWhileConstructing = Instance();
    int balance = 0;
};

TEST(SingletonTest, IsCreatedOnceUntilReleased) {
    Ledger::Instance()->balance = 5;
    EXPECT_EQ(Ledger::Instance()->balance, 5);
    EXPECT_EQ(Ledger::Instance()->seenWhileConstructing, nullptr);
    Ledger::ReleaseInstance();
    EXPECT_EQ(Ledger::Instance()->balance, 0);
}

TEST(SceneSingletonTest, NeedsExactlyOneAndSearchesAgainOnceItIsDestroyed) {
    Testing::TestEngine engine;
    auto& first = engine.Add<Director>();
    auto& second = engine.Add<Director>();
    EXPECT_FALSE(Director::Instance());

    // An inactive component does not count, which leaves exactly one.
    second.Owner().SetActive(false);
    EXPECT_EQ(Director::Instance(), &first);

    first.Destroy();
    engine.Step();
    EXPECT_FALSE(Director::Instance());
    EXPECT_THAT(engine.log.Lines(), testing::ElementsAre("Game::Director SceneSingleton 数量大于1",
                                                         "Game::Director SceneSingleton 不存在"));
}

}  // namespace Game
