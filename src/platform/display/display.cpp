#include "platform/display/display.h"

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/display/console.h"
#include "platform/display/window.h"
#include "platform/engine/services.h"
#include "platform/ui/page_renderer.h"

namespace Platform {

void AttachDisplay(const DisplayOptions& options) {
    // Its program takes longer to start than a nearby server takes to send a page.
    GetServices().Provide<PageRenderer::Ahead>(std::make_shared<PageRenderer::Ahead>());
    if (!options.headless) {
        try {
            GetServices().Provide<Window>(std::make_shared<Window>(options.exactSize));
            return;
        } catch (const WindowError& error) {
            Log::Info("running without a window: {}", error.what());
        }
    }
    GetServices().Provide<Console>(std::make_shared<Console>(STDIN_FILENO, stdout));
}

bool IsHeadless() {
    return GetServices().Find<Window>() == nullptr;
}

}  // namespace Platform
