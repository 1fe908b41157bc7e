// Beside a root canvas, it decides how many screen pixels make one canvas unit. Main thread only.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/vector.h"

namespace Platform {

class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    /// For the screen as it is now.
    float ScaleFactor() const;

    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    Vector2 referenceResolution{2400, 1080};
    /// 0 keeps the reference width, 1 the reference height, and a value between blends the two factors
    /// geometrically. A value outside that range acts as its nearer end.
    float matchWidthOrHeight = 0;

protected:
    void Bind(TemplateFields& fields) override;
};

}  // namespace Platform
