// Canvases: only what lies below one is drawn. Main thread only.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/vector.h"
#include "platform/ui/camera.h"

namespace Platform {

/// The outermost canvas of a tree is its root and fills the screen; a canvas inside it is a window.
/// Disabling a canvas hides everything below it, while those objects stay active.
class Canvas final : public Component {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

    /// The outermost canvas on `object` or above it; absent when there is none.
    static Handle<Canvas> RootOf(const SceneObject& object);

    /// The root canvas's camera.
    Handle<Camera> WorldCamera() const;
    void SetWorldCamera(Handle<Camera> camera) { m_worldCamera = std::move(camera); }

    /// Screen pixels to a canvas unit, and the size in those units. Both are worked out when asked for.
    float ScaleFactor() const;
    Vector2 Size() const;

    /// Of a root canvas. In overlay mode, or without a camera, it is drawn over all cameras.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    float planeDistance = 100;

    /// A higher order is drawn later. A window has its parent's order unless it overrides it.
    int sortingOrder = 0;
    bool overrideSorting = false;
    /// Whether a window that overrides the order keeps the pointer from all that lies beneath its rectangle.
    bool shields = true;

    // Kept for the game's own rendering; here, boxes always end on whole pixels.
    bool overridePixelPerfect = false;
    bool pixelPerfect = false;

protected:
    void Bind(TemplateFields& fields) override;

private:
    Handle<Camera> m_worldCamera;
};

/// Beside a root canvas, it lets the pointer reach what the canvas shows.
class PointerRaycaster final : public Component {};

}  // namespace Platform
