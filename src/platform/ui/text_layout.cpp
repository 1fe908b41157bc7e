/*
 * Turns rich text into positioned lines of glyphs with Pango, then measures or paints them through
 * Cairo. The constructor sets font, markup, wrapping and text on one Pango layout, widens the
 * letters of artificially bold runs, and last of all places each line in the label's area. The
 * placed lines point into the Pango layout, so nothing may change that layout afterwards.
 * Painting, tracing and the character cells all read the same placed lines, and therefore agree on
 * positions.
 */
#include "platform/ui/text_layout.h"

#include <cairo-ft.h>
#include <pango/pangocairo.h>

#include "platform/core/text.h"
#include "platform/ui/painter.h"

namespace Platform {
namespace {

// Pango measures in 32-bit integers of 1/1024 unit; this and `maxFontSize` keep a line within their range.
constexpr float maxLineWidth = 100'000;

float FromPango(int units) {
    return static_cast<float>(units) / PANGO_SCALE;
}

Rect FromPango(const PangoRectangle& rect) {
    return {FromPango(rect.x), FromPango(rect.y), FromPango(rect.width), FromPango(rect.height)};
}

int ToPangoSize(float fontSize) {
    // The comparison is false for a size that is not a number, so that becomes 1 as well. A size
    // of 1.5 gives 1536.
    return pango_units_from_double(fontSize > 1 ? std::min(fontSize, TextFormat::maxFontSize) : 1);
}

/// Without hinting or rounding, a layout holds at every scale, so lines break alike on every screen.
PangoContext* NewContext() {
    PangoContext* const context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* const options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

PangoContext* SharedContext() {
    // Made on first use and kept for the life of the process; each layout holds its own reference
    // to it.
    static PangoContext* const context = NewContext();
    return context;
}

void SetFont(PangoLayout* layout, const TextFormat& format) {
    PangoFontDescription* const font = pango_font_description_new();
    // The static variant keeps the pointer instead of copying the string, which suits a constant
    // that is never freed.
    pango_font_description_set_family_static(font, TextLayout::fontFamilies);
    pango_font_description_set_absolute_size(font, ToPangoSize(format.fontSize));
    if (format.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
}

// Styles that a run leaves unset add no attribute, so the label's own font and the painter's
// colour show through.
void AddAttributes(PangoAttrList* list, const RichText::Run& run) {
    const auto add = [&](PangoAttribute* attribute) {
        // Pango counts in bytes of the UTF-8 text with the end excluded, so the run's bounds must
        // be byte offsets too.
        attribute->start_index = static_cast<guint>(run.begin);
        attribute->end_index = static_cast<guint>(run.end);
        // The list takes ownership of the attribute, so it is not freed here.
        pango_attr_list_insert(list, attribute);
    };
    const TextStyle& style = run.style;
    if (style.bold) add(pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    if (style.italic) add(pango_attr_style_new(PANGO_STYLE_ITALIC));
    if (style.underline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style.strikethrough) add(pango_attr_strikethrough_new(TRUE));
    if (style.size) add(pango_attr_size_new_absolute(ToPangoSize(*style.size)));
    if (style.color) {
        const Color32 color = ToColor32(*style.color);
        // Pango's channels have 16 bits: 255 * 257 = 65535, so full intensity stays full.
        add(pango_attr_foreground_new(color.r * 257, color.g * 257, color.b * 257));
        // To Pango, an alpha of 0 means that none was given.
        add(pango_attr_foreground_alpha_new(std::max(color.a * 257, 1)));
    }
}

void SetStyles(PangoLayout* layout, const RichText& content) {
    PangoAttrList* const list = pango_attr_list_new();
    // Keeps Pango from drawing a hyphen where it breaks inside a word. Without bounds of its own,
    // the attribute covers the whole text.
    pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
    for (const RichText::Run& run : content.runs) AddAttributes(list, run);
    pango_layout_set_attributes(layout, list);
    // The layout holds its own reference, so this gives up only the local one.
    pango_attr_list_unref(list);
}

bool IsSyntheticBold(PangoFont* font) {
    cairo_font_face_t* const face =
        cairo_scaled_font_get_font_face(pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)));
    // The type is tested first because the FreeType query is valid only for a FreeType face.
    return cairo_font_face_get_type(face) == CAIRO_FONT_TYPE_FT &&
           (cairo_ft_font_face_get_synthesize(face) & CAIRO_FT_SYNTHESIZE_BOLD) != 0;
}

// A font without a bold face is emboldened as it is drawn: each glyph grows to the right by a 24th of the em,
// while the advances that Pango lays out with stay those of the regular face, so neighbours run into each
// other. Spacing each such run's letters by that growth keeps the gaps of the regular face.
void MakeRoomForSyntheticBold(PangoLayout* layout) {
    // Stays null until an emboldened run turns up, so a text without one keeps its attributes and
    // is not laid out again.
    PangoAttrList* list = nullptr;
    for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
        for (GSList* node = static_cast<PangoLayoutLine*>(line->data)->runs; node; node = node->next) {
            const PangoItem* const item = static_cast<PangoGlyphItem*>(node->data)->item;
            if (!IsSyntheticBold(item->analysis.font)) continue;
            PangoFontDescription* const font = pango_font_describe_with_absolute_size(item->analysis.font);
            PangoAttribute* const spacing =
                pango_attr_letter_spacing_new(pango_font_description_get_size(font) / 24);
            pango_font_description_free(font);
            spacing->start_index = static_cast<guint>(item->offset);
            spacing->end_index = static_cast<guint>(item->offset + item->length);
            // The additions go into a copy that still holds the markup's attributes; setting a
            // list with the spacing alone would drop them.
            if (!list) list = pango_attr_list_copy(pango_layout_get_attributes(layout));
            pango_attr_list_insert(list, spacing);
        }
    }
    if (!list) return;
    // Setting attributes discards the lines, so it has to wait until the walk over them is over.
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

// A cheap test that spares texts without bold the walk over their runs.
bool HasBold(const RichText& content, const TextFormat& format) {
    return format.bold ||
           std::ranges::any_of(content.runs, [](const RichText::Run& run) { return run.style.bold; });
}

}  // namespace

TextLayout::TextLayout(RichText content, const TextFormat& format)
    : m_content(std::move(content)),
      m_format(format),
      m_layout(pango_layout_new(SharedContext()), g_object_unref) {
    PangoLayout* const layout = m_layout.get();
    // A width of 0, below 0 or not a number means no wrapping short of the limit. At that limit
    // the width is 102,400,000 Pango units, well within 32 bits.
    const float width = format.area.x > 0 ? std::min(format.area.x, maxLineWidth) : maxLineWidth;
    SetFont(layout, format);
    SetStyles(layout, m_content);
    // Otherwise Pango would choose each paragraph's base direction from its own letters.
    pango_layout_set_auto_dir(layout, FALSE);
    // Breaks between words where it can, and inside a word only when that word does not fit on a
    // line.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, pango_units_from_double(width));
    pango_layout_set_text(layout, m_content.text.c_str(), -1);
    // Needs the text, since fonts are chosen per character, and must precede PlaceLines, whose
    // line pointers a change of attributes would leave dangling.
    if (HasBold(m_content, format)) MakeRoomForSyntheticBold(layout);
    PlaceLines();
}

// Pango aligns a whole layout one way, and the markup each paragraph its own, so the lines are placed here.
void TextLayout::PlaceLines() {
    float height = 0;
    // The layout owns these lines. Even an empty text has one, which Baseline relies on.
    for (GSList* node = pango_layout_get_lines_readonly(m_layout.get()); node; node = node->next) {
        auto* const glyphs = static_cast<PangoLayoutLine*>(node->data);
        PangoRectangle ink, logical;
        pango_layout_line_get_extents(glyphs, &ink, &logical);
        const Rect extent = FromPango(logical);
        // 0, 1 or 2 for left, centre or right. In an area 200 wide, a line of 120 starts at 0, 40
        // or 80; without a width, a centred one starts at -60.
        const auto halves = static_cast<float>(AlignmentAt(glyphs->start_index));
        const Rect box{(m_format.area.x - extent.width) * halves / 2, height, extent.width, extent.height};
        // Pango measures from the baseline, with y negative above it: a first line whose extent
        // starts at -30 has its baseline at 30.
        m_lines.push_back({glyphs, box, height - extent.y});
        m_bounds = m_bounds.Union(box);
        m_inkBounds = m_inkBounds.Union(FromPango(ink).Moved({box.x, height - extent.y}));
        height += extent.height;
    }

    // The alignments are listed in rows of three, so this is 0, 1 or 2 for top, middle or bottom.
    // Text 60 high in an area of 100 moves down by 0, 20 or 40; text too high for its area gets a
    // negative offset unless it is aligned to the top.
    const int row = static_cast<int>(m_format.alignment) / 3;
    const float top = (m_format.area.y - height) * static_cast<float>(row) / 2;
    for (Line& line : m_lines) {
        line.box.y += top;
        line.baseline += top;
    }
    m_bounds.y += top;
    m_inkBounds = m_inkBounds.Moved({0, top}).Union(m_bounds);
}

LineAlignment TextLayout::AlignmentAt(std::size_t position) const {
    const auto byLabel = static_cast<LineAlignment>(static_cast<int>(m_format.alignment) % 3);
    // Finds the first run that ends after the position: with runs ending at 5 and 9, position 5
    // belongs to the second. This needs runs in order and without gaps, since their beginnings are
    // not compared. Past the last run, as on an empty last line, the label's alignment applies.
    const auto run = std::ranges::upper_bound(m_content.runs, position, {}, &RichText::Run::end);
    return run == m_content.runs.end() ? byLabel : run->style.alignment.value_or(byLabel);
}

bool TextLayout::HasMissingGlyphs() const {
    return pango_layout_get_unknown_glyphs_count(m_layout.get()) > 0;
}

std::vector<Rect> TextLayout::Cells() const {
    std::vector<Rect> cells;
    for (auto line = m_lines.begin(); line != m_lines.end(); ++line) {
        const auto edge = [&](std::size_t position, bool trailing) {
            int x = 0;
            pango_layout_line_index_to_x(line->glyphs, static_cast<int>(position), trailing, &x);
            return line->box.x + FromPango(x);
        };
        const std::size_t glyphsEnd = line->glyphs->start_index + line->glyphs->length;
        // The number of cells so far is also the next byte to handle, so lines must be taken in
        // text order.
        while (cells.size() < glyphsEnd) {
            const std::size_t position = cells.size();
            const float leading = edge(position, false), trailing = edge(position, true);
            std::string_view rest = std::string_view(m_content.text).substr(position);
            TakeCodePoint(rest);
            // Each byte of a character gets the same cell, three for a three-byte one. In
            // right-to-left text the trailing edge is the left one, hence the minimum and the
            // absolute width.
            cells.resize(
                m_content.text.size() - rest.size(),
                {std::min(leading, trailing), line->box.y, std::abs(trailing - leading), line->box.height});
        }
        // A line feed belongs to no line; it gets an empty cell at the end of the one that it closes.
        const std::size_t end =
            line + 1 == m_lines.end() ? m_content.text.size() : line[1].glyphs->start_index;
        cells.resize(end, {line->box.Right(), line->box.y, 0, line->box.height});
    }
    return cells;
}

void TextLayout::Show(const Painter& painter) const {
    for (const Line& line : m_lines) {
        // Pango draws a line from the current point, taken as the left end of its baseline.
        cairo_move_to(painter.Context(), line.box.x, line.baseline);
        pango_cairo_show_layout_line(painter.Context(), line.glyphs);
    }
}

void TextLayout::Trace(const Painter& painter) const {
    for (const Line& line : m_lines) {
        // The same starting points as in Show, so that outlines and glyphs coincide.
        cairo_move_to(painter.Context(), line.box.x, line.baseline);
        pango_cairo_layout_line_path(painter.Context(), line.glyphs);
    }
}

}  // namespace Platform
