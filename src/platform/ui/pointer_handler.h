// What a component derives from, besides its own base, to hear the pointer. Main thread only.
#pragma once

#include "platform/engine/vector.h"

namespace Platform {

struct PointerEvent {
    /// In screen pixels; `Placement::Of(Owner()).ToLocal(position)` gives the local point.
    Vector2 position;
};

/// It hears what happens over its object's rectangle, and over descendants that have no handler.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;

    virtual void OnPointerDown(const PointerEvent& /*event*/) {}
    /// These two go to whoever heard the press, wherever the pointer is by then.
    virtual void OnPointerDrag(const PointerEvent& /*event*/) {}
    virtual void OnPointerUp(const PointerEvent& /*event*/) {}
    /// After `OnPointerUp`, when the pointer was pressed and released on the same object.
    virtual void OnPointerClick(const PointerEvent& /*event*/) {}
    /// Steps of the wheel; positive towards the end of the content.
    virtual void OnScroll(float /*steps*/) {}
};

}  // namespace Platform
