// A rich text shaped and broken into lines. It never changes, so frames share it. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/rect.h"
#include "platform/ui/rich_text.h"

struct _PangoLayout;      // NOLINT(bugprone-reserved-identifier): Pango's name
struct _PangoLayoutLine;  // NOLINT(bugprone-reserved-identifier): Pango's name

namespace Platform {

class Painter;

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextFormat {
    /// Any larger size, here or in markup, is drawn as this one.
    static constexpr float maxFontSize = 1000;

    float fontSize = 36;
    bool bold = false;
    TextAlignment alignment = TextAlignment::TopLeft;
    /// What the text is aligned in. Lines wrap at its width, if it has one, and may overflow its height.
    Vector2 area;

    bool operator==(const TextFormat&) const = default;
};

class TextLayout {
public:
    /// What text is set in: for each character, the first of them that has it, else a face that does.
    static constexpr const char* fontFamilies = "WenQuanYi Micro Hei, Sans";

    TextLayout(RichText content, const TextFormat& format);

    const RichText& Content() const { return m_content; }
    /// The box around the lines, and one that also holds all that the glyphs paint.
    Rect Bounds() const { return m_bounds; }
    Rect InkBounds() const { return m_inkBounds; }
    /// From the top of the first line.
    float Baseline() const { return m_lines.front().baseline - m_lines.front().box.y; }
    /// Whether the installed fonts lack one of the characters.
    bool HasMissingGlyphs() const;

    /// For each byte of the text, the cell of its character: as wide as its advance, as high as its line.
    std::vector<Rect> Cells() const;

    /// Paints the glyphs, in the painter's colour where the markup gives none.
    void Show(const Painter& painter) const;
    /// Adds the glyphs' outlines to the painter's path.
    void Trace(const Painter& painter) const;

private:
    struct Line {
        _PangoLayoutLine* glyphs;
        Rect box;
        float baseline;
    };

    void PlaceLines();
    LineAlignment AlignmentAt(std::size_t position) const;

    RichText m_content;
    TextFormat m_format;
    std::unique_ptr<_PangoLayout, void (*)(void*)> m_layout;
    std::vector<Line> m_lines;
    Rect m_bounds;
    Rect m_inkBounds;
};

}  // namespace Platform
