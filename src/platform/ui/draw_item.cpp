/*
 * Works out which pixels an item touches and which it fully covers. Local rectangles go through
 * the placement to the screen, are snapped to whole pixels and then cut to the clip, which is
 * snapped alike. PaintBounds widens a text's area for its effects, while SolidBands narrows a box
 * to its opaque part, from which Hides answers.
 */
#include "platform/ui/draw_item.h"

#include <cmath>

namespace Platform {
namespace {

Rect Clipped(const Rect& area, const DrawItem& item) {
    return item.clip ? area.Intersection(SnapToPixels(item.placement.ToScreen(*item.clip))) : area;
}

}  // namespace

Rect SnapToPixels(const Rect& rect) {
    if (rect.IsEmpty()) return {};
    const float left = std::round(rect.x), top = std::round(rect.y);
    // Edges at 10.1 and 10.4 both round to 10; the right one then becomes 11, so a thin line does
    // not vanish.
    return Rect::FromEdges(left, top, std::max(std::round(rect.Right()), left + 1),
                           std::max(std::round(rect.Bottom()), top + 1));
}

Rect DrawItem::Bounds() const {
    Rect local;
    if (const auto* const text = std::get_if<TextShape>(&shape)) {
        local = text->layout->Bounds().Moved(text->offset);
    } else if (const auto* const painted = std::get_if<PaintedText>(&shape)) {
        local = painted->rect;
    } else {
        local = std::get<BoxShape>(shape).rect;
    }
    return ScreenBounds(local);
}

Rect DrawItem::ScreenBounds(const Rect& local) const {
    return Clipped(SnapToPixels(placement.ToScreen(local)), *this);
}

Rect DrawItem::PaintBounds() const {
    if (std::holds_alternative<PaintedText>(shape)) return {};
    const auto* const text = std::get_if<TextShape>(&shape);
    if (!text) return Bounds();
    // Glyphs are moved to whole pixels and smoothed, which takes them a little beyond their outlines.
    constexpr float fringe = 2;
    const Rect glyphs = text->layout->InkBounds().Moved(text->offset);
    // Outline and underlay are local lengths, so they are added before the move to the screen, and
    // the fringe, in pixels, after it.
    const Rect all =
        glyphs.Grown(text->effects.outlineWidth).Union(glyphs.Moved(text->effects.underlayOffset));
    return Clipped(SnapToPixels(placement.ToScreen(all).Grown(fringe)), *this);
}

bool DrawItem::IsTransparent() const {
    if (const auto* const text = std::get_if<TextShape>(&shape)) return text->color.a <= 0;
    if (std::holds_alternative<PaintedText>(shape)) return false;  // it is there to be read
    const auto& box = std::get<BoxShape>(shape);
    return box.color.a <= 0 && box.gradientEnd.value_or(box.color).a <= 0;
}

std::optional<std::array<Rect, 2>> DrawItem::SolidBands() const {
    const auto* const box = std::get_if<BoxShape>(&shape);
    if (!box || box->color.a < 1) return std::nullopt;
    // With a picture the gradient does not count, only the picture's opacity and the alpha checked
    // above.
    if (box->picture ? !box->pictureIsOpaque : box->gradientEnd.value_or(box->color).a < 1)
        return std::nullopt;
    // Whatever its corners leave open, a rounded box is solid in an upright and in a level band.
    const Rect outer = Bounds();
    // The larger scale clears the corners on both axes: an unclipped 100 by 40 box with radius 5
    // at scale 2 takes 200 by 80 pixels, and its bands are 180 by 80 and 200 by 60.
    const Rect inner = outer.Grown(-box->cornerRadius * std::max(placement.scale.x, placement.scale.y));
    return std::array{Rect{inner.x, outer.y, inner.width, outer.height},
                      Rect{outer.x, inner.y, outer.width, inner.height}};
}

bool DrawItem::Hides(const Rect& area) const {
    const auto bands = SolidBands();
    // One band must hold the whole area; an area that needs both together counts as not hidden.
    return bands && ((*bands)[0].Covers(area) || (*bands)[1].Covers(area));
}

}  // namespace Platform
