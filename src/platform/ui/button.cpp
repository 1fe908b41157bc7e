/*
 * Runs a button's click actions and shows its state as a tint on the image of the same object.
 * Pointer, enable and disable events all repaint through `SetPressed`.
 */
#include "platform/ui/button.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"
#include "platform/ui/image.h"

namespace Platform {
namespace {

const bool registered = RegisterComponent<Button>("Button");

constexpr Color pressedTint{0.75F, 0.75F, 0.75F, 1};
constexpr Color disabledTint{0.75F, 0.75F, 0.75F, 0.5F};

}  // namespace

void Button::SetInteractable(bool interactable) {
    m_interactable = interactable;
    // Repaints for the new state, and drops the pressed look if the button was being held.
    SetPressed(false);
}

void Button::Bind(TemplateFields& fields) {
    m_templateAction = fields.ReadAction("onClick");
    fields.Read("interactable", m_interactable);
}

void Button::OnPointerClick(const PointerEvent& /*event*/) {
    if (!m_interactable) return;
    // Calling an empty `std::function` would throw.
    if (m_templateAction) m_templateAction();
    onClick();
}

void Button::SetPressed(bool pressed) {
    const auto image = Owner().GetComponent<Image>();
    if (!image) return;
    image->tint = pressed ? pressedTint : Color{};
    // Comes last so that it wins over the pressed tint: pressing a disabled button changes nothing
    // on screen.
    if (!m_interactable) image->tint = disabledTint;
}

}  // namespace Platform
