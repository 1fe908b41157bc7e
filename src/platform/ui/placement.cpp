/*
 * Finds an object's place by climbing its parents to the root canvas, or to the topmost object if
 * there is none. On the way back down, `OfChild` is applied once per level, starting from the full
 * screen. Nothing is kept between calls, so each one sees the current tree.
 */
#include "platform/ui/placement.h"

#include "platform/engine/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace Platform {
namespace {

Placement FillingScreen(float scale) {
    const Rect screen = ScreenBounds();
    return {.size = {screen.width / scale, screen.height / scale}, .scale = {scale, scale}};
}

Placement Below(const Handle<Canvas>& root, const SceneObject& object) {
    // The root canvas is the screen itself: its own position, scale and transform play no part.
    if (root && &root->Owner() == &object) return FillingScreen(root->ScaleFactor());
    return (object.Parent() ? Below(root, *object.Parent()) : FillingScreen(1)).OfChild(object);
}

}  // namespace

Placement Placement::Of(const SceneObject& object) {
    return Below(Canvas::RootOf(object), object);
}

Placement Placement::OfChild(const SceneObject& child) const {
    const auto transform = child.GetComponent<RectTransform>();
    const Rect rect = transform ? transform->Within(size) : LocalRect();
    const Vector2 pivot = transform ? transform->pivot : Vector2{0.5F, 0.5F};
    const Vector3 own = child.localScale;
    // Keeps the pivot still: with width 100, pivot 0.5 and own scale 2 the corner shifts by 50 *
    // (1 - 2) = -50, so the doubled rectangle runs from -50 to 150, still centred on 50.
    const Vector2 corner{rect.x + child.localPosition.x + pivot.x * rect.width * (1 - own.x),
                         rect.y + child.localPosition.y + pivot.y * rect.height * (1 - own.y)};
    return {{rect.width, rect.height}, ToScreen(corner), {scale.x * own.x, scale.y * own.y}};
}

Rect ScreenBounds() {
    return {0, 0, static_cast<float>(GetScreen().width), static_cast<float>(GetScreen().height)};
}

}  // namespace Platform
