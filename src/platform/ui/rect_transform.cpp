/*
 * Keeps a rectangle as two corners, each tied to a fraction of the parent, and resolves them
 * against the parent's size in `Within`. `Bind` reduces the size, pivot, offset and margins of a
 * template to those same corner offsets. Only the pivot is kept besides, for scaling.
 */
#include "platform/ui/rect_transform.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/template_fields.h"

namespace Platform {
namespace {

const bool registered = RegisterComponent<RectTransform>("RectTransform");

}  // namespace

void RectTransform::FillParent() {
    anchorMin = offsetMin = offsetMax = {0, 0};
    anchorMax = {1, 1};
}

Rect RectTransform::Within(Vector2 parentSize) const {
    return Rect::FromEdges(anchorMin.x * parentSize.x + offsetMin.x, anchorMin.y * parentSize.y + offsetMin.y,
                           anchorMax.x * parentSize.x + offsetMax.x,
                           anchorMax.y * parentSize.y + offsetMax.y);
}

void RectTransform::Bind(TemplateFields& fields) {
    std::optional<Vector2> size;
    fields.Read("size", size);
    // With a size the rectangle hangs on the parent's centre by default; without one it spans the
    // parent.
    std::vector<float> anchor = size ? std::vector{0.5F, 0.5F} : std::vector{0.0F, 0.0F, 1.0F, 1.0F};
    fields.Read("anchor", anchor);
    if (anchor.size() != 2 && anchor.size() != 4) throw JsonError(R"("anchor": expected 2 or 4 numbers)");
    anchorMin = {anchor[0], anchor[1]};
    // Two numbers serve both corners, as the last two are then also the first two.
    anchorMax = {anchor[anchor.size() - 2], anchor.back()};

    pivot = {(anchorMin.x + anchorMax.x) / 2, (anchorMin.y + anchorMax.y) / 2};
    fields.Read("pivot", pivot);
    Vector2 offset;
    fields.Read("offset", offset);
    std::vector<float> margins(4);
    fields.Read("margins", margins);
    if (margins.size() != 4) throw JsonError(R"("margins": expected 4 numbers)");

    const Vector2 extent = size.value_or(Vector2{});
    // Puts the pivot at the offset from the anchor: size 200 by 50, anchor and pivot (1, 0) and
    // offset (-10, 10) give corner (-210, 10), so in a parent 800 wide it runs from 590 to 790.
    const Vector2 corner{offset.x - pivot.x * extent.x, offset.y - pivot.y * extent.y};
    offsetMin = {corner.x + margins[0], corner.y + margins[1]};
    offsetMax = {corner.x + extent.x - margins[2], corner.y + extent.y - margins[3]};
}

}  // namespace Platform
