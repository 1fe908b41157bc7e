// Where an object's rectangle lies on the screen. Main thread only.
#pragma once

#include "platform/engine/scene_object.h"
#include "platform/ui/rect.h"

namespace Platform {

/// Maps an object's local space (canvas units, from the top left of its rectangle) to screen pixels.
struct Placement {
    /// As things stand now. An object under no canvas is placed as if the screen were one.
    static Placement Of(const SceneObject& object);
    /// The placement of a direct child of the object that this one belongs to.
    Placement OfChild(const SceneObject& child) const;

    Rect LocalRect() const { return {0, 0, size.x, size.y}; }
    Rect ScreenRect() const { return ToScreen(LocalRect()); }

    Vector2 ToScreen(Vector2 local) const {
        return {origin.x + local.x * scale.x, origin.y + local.y * scale.y};
    }
    Rect ToScreen(const Rect& local) const {
        const Vector2 corner = ToScreen(Vector2{local.x, local.y});
        return {corner.x, corner.y, local.width * scale.x, local.height * scale.y};
    }
    Vector2 ToLocal(Vector2 screen) const {
        return {(screen.x - origin.x) / scale.x, (screen.y - origin.y) / scale.y};
    }

    bool operator==(const Placement&) const = default;

    Vector2 size;
    Vector2 origin;
    Vector2 scale{1, 1};
};

/// The whole screen, in pixels.
Rect ScreenBounds();

}  // namespace Platform
