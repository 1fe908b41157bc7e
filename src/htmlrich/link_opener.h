// Placed beside an advanced label, it opens the id of the link that is clicked as an address.
// Main thread only.
#pragma once

#include "platform/engine/component.h"
#include "platform/ui/pointer_handler.h"

class LinkOpener final : public Platform::Component, public Platform::PointerHandler {
public:
    /// Without the label, or a scene object named "UICamera", it logs an error and opens nothing.
    void OnPointerClick(const Platform::PointerEvent& event) override;
};
