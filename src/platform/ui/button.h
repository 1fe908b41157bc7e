// Makes its object's rectangle clickable, and tints the object's image. Main thread only.
#pragma once

#include <functional>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/ui/pointer_handler.h"

namespace Platform {

class Button final : public Component, public PointerHandler {
public:
    bool IsInteractable() const { return m_interactable; }
    /// A button that is not interactable looks dull and swallows its clicks.
    void SetInteractable(bool interactable);

    /// Raised after the template's action, which `onClick.Clear()` leaves in place.
    Event<> onClick;

protected:
    void Bind(TemplateFields& fields) override;
    void OnEnable() override { SetPressed(false); }
    void OnDisable() override { SetPressed(false); }

private:
    void OnPointerDown(const PointerEvent& /*event*/) override { SetPressed(true); }
    void OnPointerUp(const PointerEvent& /*event*/) override { SetPressed(false); }
    void OnPointerClick(const PointerEvent& event) override;
    void SetPressed(bool pressed);

    std::function<void()> m_templateAction;
    bool m_interactable = true;
};

}  // namespace Platform
