// The screen's shape, read at the moment of the call. Main thread only.
#pragma once

#include <cmath>

#include "platform/engine/screen.h"

namespace Patch {

inline float ScreenAspect() {
    const Platform::Screen& screen = Platform::GetScreen();
    return static_cast<float>(screen.width) / static_cast<float>(screen.height);
}

/// Squarish, and at least 7 inches across. With an unknown density the shape alone decides.
inline bool IsTabletScreen() {
    const Platform::Screen& screen = Platform::GetScreen();
    const auto diagonal = static_cast<float>(std::hypot(screen.width, screen.height));
    return ScreenAspect() <= 1.61F && (screen.dpi == 0 || diagonal / screen.dpi >= 7.0F);
}

}  // namespace Patch
