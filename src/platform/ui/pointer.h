// A mouse or a finger. Positions are screen pixels. An exception from a handler is logged. Main thread only.
#pragma once

#include "platform/engine/scene_object.h"

namespace Platform {

class Pointer {
public:
    void Press(Vector2 position);
    void Move(Vector2 position);
    void Release(Vector2 position);
    /// Positive steps go towards the end of the content.
    static void Scroll(Vector2 position, float steps);

    /// Whether a pointer was pressed in this frame, on a widget or not.
    static bool WentDownThisFrame();

private:
    Handle<SceneObject> m_pressed;
};

/// A press and a release at one point.
void ClickAt(Vector2 position);

}  // namespace Platform
