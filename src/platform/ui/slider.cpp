/*
 * Draws a rounded track with a fill as long as the value's share of the maximum, and lets the
 * pointer set that value. Template fields, drags and callers all end in the setters, so drawing
 * can rely on a value between 0 and the maximum.
 */
#include "platform/ui/slider.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"

namespace Platform {
namespace {

const bool registered = RegisterComponent<Slider>("Slider");

}  // namespace

void Slider::SetValue(float value) {
    m_value = value > 0 ? std::min(value, m_maxValue) : 0;
}

void Slider::SetMaxValue(float maxValue) {
    m_maxValue = maxValue > 0 ? maxValue : 0;
    // A lowered maximum pulls the value down with it. At a maximum of 0 the value is 0 too, so
    // Draw returns before it would divide by it.
    SetValue(m_value);
}

void Slider::Draw(const Placement& placement, std::vector<DrawItem>& items) {
    const Rect track = placement.LocalRect();
    items.push_back({BoxShape{.rect = track, .color = color, .cornerRadius = cornerRadius}, placement});
    if (m_value == 0) return;

    // The fill is at least as long as its two round ends; while the value is less, it is cut off instead.
    const Rect filled{0, 0, track.width * m_value / m_maxValue, track.height};
    // On a track of 100 by 20 with radius 10, a share of 5% is 5 long: the shape is made 20 long
    // and clipped to 5.
    const float shortest = std::min({2 * cornerRadius, track.height, track.width});
    const BoxShape fill{.rect = {0, 0, std::max(filled.width, shortest), track.height},
                        .color = fillColor,
                        .gradientEnd = fillGradientEnd,
                        .horizontal = true,
                        .cornerRadius = cornerRadius};
    items.push_back({fill, placement, filled});
}

void Slider::Bind(TemplateFields& fields) {
    Graphic::Bind(fields);
    fields.Read("fillColor", fillColor);
    fields.Read("fillGradientEnd", fillGradientEnd);
    fields.Read("cornerRadius", cornerRadius);
    fields.Read("interactable", interactable);
    fields.Read("value", m_value);
    fields.Read("maxValue", m_maxValue);
    // Both numbers were read unchecked; this clamps the maximum first, then the value against it.
    SetMaxValue(m_maxValue);
}

void Slider::OnPointerDrag(const PointerEvent& event) {
    if (!interactable) return;
    const Placement placement = Placement::Of(Owner());
    // A pointer dragged past either end gives a value out of range, which SetValue clamps.
    SetValue(placement.ToLocal(event.position).x / placement.size.x * m_maxValue);
}

}  // namespace Platform
