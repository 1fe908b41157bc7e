/*
 * Answers a canvas's questions from its tree: camera and scale come from the outermost canvas,
 * looked up afresh at each call, and the size from its own placement.
 */
#include "platform/ui/canvas.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/placement.h"

namespace Platform {
namespace {

const bool registered =
    RegisterComponent<Canvas>("Canvas") && RegisterComponent<PointerRaycaster>("PointerRaycaster");

}  // namespace

Handle<Canvas> Canvas::RootOf(const SceneObject& object) {
    // The recursion reaches the topmost object before it looks for a component, so of two nested
    // canvases the outer one wins.
    const auto above = object.Parent() ? RootOf(*object.Parent()) : nullptr;
    return above ? above : object.GetComponent<Canvas>();
}

Handle<Camera> Canvas::WorldCamera() const {
    return RootOf(Owner())->m_worldCamera;
}

float Canvas::ScaleFactor() const {
    const auto scaler = RootOf(Owner())->Owner().GetComponent<CanvasScaler>();
    return scaler && scaler->IsEnabled() ? scaler->ScaleFactor() : 1;
}

Vector2 Canvas::Size() const {
    return Placement::Of(Owner()).size;
}

void Canvas::Bind(TemplateFields& fields) {
    // Optional, as a written order of 0 must still override the parent's, while a missing one must
    // not.
    std::optional<int> order;
    fields.Read("sortingOrder", order);
    sortingOrder = order.value_or(0);
    overrideSorting = order.has_value();
    fields.Read("shields", shields);
    fields.Read("camera", m_worldCamera);
    if (m_worldCamera) renderMode = RenderMode::ScreenSpaceCamera;
}

}  // namespace Platform
