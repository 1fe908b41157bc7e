// Rendering and physics settings that the launcher chooses on behalf of the game. Main thread only.
#pragma once

#include <limits>

namespace Platform {

struct Quality {
    /// Levels are numbered from 0.
    int levelCount = 8;
    int level = 0;
    int shaderMaximumLod = std::numeric_limits<int>::max();
    float uiRenderScale = 1;
    bool autoSimulatePhysics = false;
    bool autoSyncTransforms = false;
};

Quality& GetQuality();

}  // namespace Platform
