// For the fuzzers that need a scene.
#pragma once

#include "support/test_engine.h"

/// An engine that holds nothing of the input before, with a screen small enough to be drawn quickly.
inline Testing::TestEngine& RestartOnSmallScreen() {
    static Testing::TestEngine engine;
    engine.Restart([](Platform::EngineOptions& options) { options.screen = {160, 72}; });
    engine.openedUrls.clear();
    engine.log.Clear();
    return engine;
}
