#include "game/test01.h"

#include "platform/engine/component_registry.h"
#include "platform/ui/pointer.h"
#include "support/test_engine.h"
#include "test_servers.h"

using namespace Platform;
using namespace Testing;

namespace {

TEST(Test01Test, SendsItsTextOnceAClickAndLogsErrors) {
    KcpServer server;
    TestEngine engine;
    RegisterComponent<Test01>("Test01");
    engine.Instantiate(R"({"name": "GameClient", "components": [
        {"type": "KCPNetworkManager"}, {"type": "Test01", "address": ")" +
                       server.Address() + R"("}]})");
    const auto stepUntil = [&](const std::function<bool()>& condition) {
        return engine.StepUntil([&] {
            server.Pump();
            return condition();
        });
    };

    engine.Step();
    {
        const auto click = GetEngine().inputPhase.Subscribe([] { ClickAt({5, 5}); });
        engine.Step();
    }
    ASSERT_TRUE(stepUntil([&] { return !server.messages.empty(); }));
    EXPECT_EQ(AsText(server.messages[0]), "发送一条消息");

    server.Send({});
    EXPECT_TRUE(stepUntil([&] { return engine.log.Contains("网络错误：10052"); }));
    EXPECT_EQ(engine.log.Count("长度=18"), 1);
}

}  // namespace
