// An object's rectangle within its parent's. An object without one fills its parent. Main thread only.
#pragma once

#include "platform/engine/component.h"
#include "platform/ui/rect.h"

namespace Platform {

class RectTransform final : public Component {
public:
    /// Anchors (0, 0) to (1, 1) and no offsets, which is also how it starts.
    void FillParent();

    /// In the parent's local space, before the object's own position and scale.
    Rect Within(Vector2 parentSize) const;

    /// The top-left and the bottom-right corner: each a fraction of the parent's size plus an offset.
    Vector2 anchorMin{0, 0}, anchorMax{1, 1};
    Vector2 offsetMin, offsetMax;
    /// The point, as a fraction of the rectangle, that stays put when the object is scaled.
    Vector2 pivot{0.5F, 0.5F};

protected:
    void Bind(TemplateFields& fields) override;
};

}  // namespace Platform
