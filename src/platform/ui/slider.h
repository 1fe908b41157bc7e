// A bar filled from the left up to its value. `color` is that of the track. Main thread only.
#pragma once

#include <optional>

#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"

namespace Platform {

class Slider final : public Graphic, public PointerHandler {
public:
    Slider() { color = {1, 1, 1, 0.2F}; }

    float Value() const { return m_value; }
    /// Kept between 0 and the maximum; what is not a number counts as 0.
    void SetValue(float value);
    void SetMaxValue(float maxValue);

    void Draw(const Placement& placement, std::vector<DrawItem>& items) override;

    /// Whether the pointer can set the value.
    bool interactable = true;
    Color fillColor;
    /// The colour at the right end of the fill, when it differs.
    std::optional<Color> fillGradientEnd;
    float cornerRadius = 0;

protected:
    void Bind(TemplateFields& fields) override;

private:
    void OnPointerDown(const PointerEvent& event) override { OnPointerDrag(event); }
    void OnPointerDrag(const PointerEvent& event) override;

    float m_value = 0;
    float m_maxValue = 1;
};

}  // namespace Platform
