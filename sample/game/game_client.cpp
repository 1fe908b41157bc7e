// The sample game's entry: what any game does to take over from the launcher.

#include "extend/callback_manager.h"
#include "game/test01.h"
#include "game/welcome_panel.h"
#include "platform/core/log.h"
#include "platform/display/display.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/modules/module_entry.h"

using namespace Platform;

namespace {

class GameClient final : public Component {
    void Start() override { StartRoutine(TakeOver()); }

    Routine TakeOver() {
        CallbackManager::ExecCallback("OnInitEngine");
        // First the panel: it finds its place on the canvas through the launcher's UI manager.
        const auto panel = m_welcome.InitInstance(m_welcome.GetResPath(), 0);
        m_welcome.PushUI(0, SAMPLE_BUILD);
        CallbackManager::ExecCallback("CloseHotUpdateCallback");
        co_await NextFrame();  // the launcher's windows are gone now

        Log::Info("GameClient ready build={}", SAMPLE_BUILD);
        if (IsHeadless()) {
            GetApplication().Quit();
        } else if (!panel) {
            GetApplication().Quit(1);  // there is nothing to press; the next launch replaces a damaged file
        }
    }

    WelcomePanel m_welcome;
};

}  // namespace

void OrviModuleEntry() {
    RegisterComponent<GameClient>("GameClient");
    RegisterComponent<Test01>("Test01");
}
