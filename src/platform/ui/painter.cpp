/*
 * Draws boxes, pictures and text onto a picture's surface through one Cairo context, whose clip,
 * transform, source and current path the methods share. An item passes through `Paint`, which
 * saves the state, clips to the item's bounds and hands its shape to the box or text path. Those
 * paths leave their clips and transforms in place and rely on `Paint` to restore the state, so new
 * steps for an item belong between its save and restore.
 */
#include "platform/ui/painter.h"

#include <numbers>

#include "platform/ui/cairo_surface.h"

namespace Platform {

Painter::Painter(Picture& target) : m_context(cairo_create(SurfaceOf(target).get()), cairo_destroy) {}

void Painter::Clip(const Rect& area) const {
    // `cairo_clip` intersects with the clip in force and uses up the path, so repeated calls can
    // only narrow the area until a saved state is restored.
    TraceBox(area, 0);
    cairo_clip(Context());
}

void Painter::Clear(Color color) const {
    SetColor({color.r, color.g, color.b, 1});
    cairo_paint(Context());
}

void Painter::Paint(const DrawItem& item) const {
    cairo_save(Context());
    Clip(item.PaintBounds());
    if (const auto* const box = std::get_if<BoxShape>(&item.shape)) {
        PaintBox(*box, item.placement);
    } else if (const auto* const text = std::get_if<TextShape>(&item.shape)) {
        PaintText(*text, item.placement);
    }
    cairo_restore(Context());
}

void Painter::SetColor(Color color) const {
    cairo_set_source_rgba(Context(), color.r, color.g, color.b, color.a);
}

void Painter::SetGradient(const BoxShape& box, const Rect& area) const {
    cairo_pattern_t* const gradient = box.horizontal
                                          ? cairo_pattern_create_linear(area.x, 0, area.Right(), 0)
                                          : cairo_pattern_create_linear(0, area.y, 0, area.Bottom());
    const Color start = box.color, end = *box.gradientEnd;
    cairo_pattern_add_color_stop_rgba(gradient, 0, start.r, start.g, start.b, start.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, end.r, end.g, end.b, end.a);
    cairo_set_source(Context(), gradient);
    cairo_pattern_destroy(gradient);
}

void Painter::TraceBox(const Rect& area, float cornerRadius) const {
    // Half the shorter side is the most that fits: a box of 100 by 20 with a corner of 16 gets
    // min(16, 50, 10) = 10, and so round ends.
    const double radius = std::min({cornerRadius, area.width / 2, area.height / 2});
    if (radius <= 0) {
        cairo_rectangle(Context(), area.x, area.y, area.width, area.height);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    // Without a new sub-path, the first arc would be joined by a line to any current point. The
    // arcs run from the bottom right by way of the left side, and Cairo joins them with the
    // straight sides.
    cairo_new_sub_path(Context());
    cairo_arc(Context(), area.Right() - radius, area.Bottom() - radius, radius, 0, quarter);
    cairo_arc(Context(), area.x + radius, area.Bottom() - radius, radius, quarter, 2 * quarter);
    cairo_arc(Context(), area.x + radius, area.y + radius, radius, 2 * quarter, 3 * quarter);
    cairo_arc(Context(), area.Right() - radius, area.y + radius, radius, 3 * quarter, 4 * quarter);
    cairo_close_path(Context());
}

void Painter::PaintBox(const BoxShape& box, const Placement& placement) const {
    const Rect area = SnapToPixels(placement.ToScreen(box.rect));
    TraceBox(area, box.cornerRadius * std::min(placement.scale.x, placement.scale.y));
    if (box.picture) {
        // The traced box becomes the clip, which rounds the picture's corners. Of the box's colour
        // only the alpha counts here, and a gradient is ignored.
        cairo_clip(Context());
        PaintPicture(*box.picture, area, box.color.a);
        return;
    }
    if (box.gradientEnd) {
        SetGradient(box, area);
    } else {
        SetColor(box.color);
    }
    cairo_fill(Context());
}

void Painter::PaintPicture(const Picture& picture, const Rect& area, float alpha) const {
    const double scaleX = area.width / picture.Width(), scaleY = area.height / picture.Height();
    cairo_translate(Context(), area.x, area.y);
    cairo_scale(Context(), scaleX, scaleY);
    cairo_set_source_surface(Context(), SurfaceOf(picture).get(), 0, 0);
    cairo_pattern_t* const source = cairo_get_source(Context());
    // Repeats the edge pixels, so that filtering at the border does not blend in transparency.
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    // The better filter is many times slower, and shows only where the other would skip pixels.
    cairo_pattern_set_filter(source,
                             std::min(scaleX, scaleY) < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(Context(), alpha);
}

void Painter::PaintText(const TextShape& text, const Placement& placement) const {
    // FreeType refuses larger glyphs, and Cairo does not recover from that.
    constexpr float largestGlyph = 65535;
    if (std::max(placement.scale.x, placement.scale.y) > largestGlyph / TextFormat::maxFontSize) return;

    const Vector2 corner = placement.ToScreen(text.offset);
    cairo_translate(Context(), corner.x, corner.y);
    cairo_scale(Context(), placement.scale.x, placement.scale.y);

    // The alpha goes on last, so that it also fades the effects and the colours of the markup.
    const bool faded = text.color.a < 1;
    // In the group, underlay, outline and glyphs cover one another at full strength; faded one by
    // one, the outline would show through the glyphs.
    if (faded) cairo_push_group(Context());
    PaintEffects(text);
    SetColor({text.color.r, text.color.g, text.color.b, 1});
    text.layout->Show(*this);
    cairo_new_path(Context());
    if (!faded) return;
    cairo_pop_group_to_source(Context());
    cairo_paint_with_alpha(Context(), text.color.a);
}

void Painter::PaintEffects(const TextShape& text) const {
    const TextEffects& effects = text.effects;
    if (effects.underlayColor.a > 0) {
        cairo_save(Context());
        cairo_translate(Context(), effects.underlayOffset.x, effects.underlayOffset.y);
        text.layout->Trace(*this);
        SetColor(effects.underlayColor);
        cairo_fill(Context());
        cairo_restore(Context());
    }
    if (effects.outlineWidth > 0) {
        text.layout->Trace(*this);
        SetColor(effects.outlineColor);
        cairo_set_line_join(Context(), CAIRO_LINE_JOIN_ROUND);
        // The stroke is centred on the glyph's edge: a width of 3 gives a line of 6, whose inner
        // half the text painted afterwards covers.
        cairo_set_line_width(Context(), 2 * effects.outlineWidth);
        cairo_stroke(Context());
    }
}

}  // namespace Platform
