// What the scene's canvases show at one moment. Drawing, the hit test and the text form of the screen all
// start from it, so they cannot disagree. Main thread only.
#pragma once

#include <vector>

#include "platform/ui/draw_item.h"

namespace Platform {

struct UiFrame {
    struct PointerArea {
        Rect bounds;
        /// The object whose handlers hear the pointer there; absent where it is only blocked.
        Handle<SceneObject> receiver;
    };

    static UiFrame Compose();

    /// The receiver of the topmost area at a point of the screen.
    Handle<SceneObject> HitTest(Vector2 point) const;

    Color background{0, 0, 0, 1};
    /// Both from back to front.
    std::vector<DrawItem> items;
    std::vector<PointerArea> pointerAreas;
};

}  // namespace Platform
