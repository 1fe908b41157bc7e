/*
 * Checks that the global host is reused while it lives and replaced once destroyed, and that Init
 * brings up a plugin registry whose calls answer with defaults.
 */
#include "extend/app_utils.h"

#include "extend/plugin_manager.h"
#include "support/test_engine.h"

using namespace Platform;

namespace {

TEST(AppUtilsTest, AHostIsMadeOnlyWhenNoneIsAlive) {
    Testing::TestEngine engine;
    auto& named = engine.Add<Component>();
    AppUtils::SetGlobalHost(&named);
    EXPECT_EQ(&AppUtils::GetGlobalHost(), &named);

    named.Owner().Destroy();
    engine.Step();
    const Component& made = AppUtils::GetGlobalHost();
    EXPECT_EQ(made.Owner().name, "Main");
    EXPECT_EQ(&AppUtils::GetGlobalHost(), &made);
    // One root is left: the destroyed owner is gone, and asking twice made a single new host.
    EXPECT_EQ(GetScene().Roots().size(), 1);
}

TEST(AppUtilsTest, InitCreatesThePluginRegistryWhoseCallsGiveDefaults) {
    EXPECT_FALSE(PluginManager::CheckInstance());
    AppUtils::Init();
    EXPECT_TRUE(PluginManager::CheckInstance());
    EXPECT_EQ(PluginManager::Instance().InvokeRetString("a", "b", "c"), std::nullopt);
    EXPECT_EQ(PluginManager::Instance().InvokeRetInt("a", "b", "c"), 0);
}

}  // namespace
