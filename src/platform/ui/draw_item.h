// One thing to draw, as a plain value: equal items paint equal pixels. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/picture.h"
#include "platform/ui/placement.h"
#include "platform/ui/text_layout.h"

namespace Platform {

namespace PageProtocol {
struct Word;
}

struct BoxShape {
    Rect rect;
    /// With a picture, only its alpha counts.
    Color color;
    /// The colour at the bottom edge, or at the right one, of a gradient that starts with `color`.
    std::optional<Color> gradientEnd;
    bool horizontal = false;
    float cornerRadius = 0;
    /// Stretched over the box.
    std::shared_ptr<const Picture> picture;
    bool pictureIsOpaque = false;

    bool operator==(const BoxShape&) const = default;
};

/// Lengths are in local units.
struct TextEffects {
    Color outlineColor;
    float outlineWidth = 0;
    Color underlayColor{0, 0, 0, 0};
    Vector2 underlayOffset;

    bool operator==(const TextEffects&) const = default;
};

struct TextShape {
    std::shared_ptr<const TextLayout> layout;
    Vector2 offset;
    Color color;
    TextEffects effects;

    bool operator==(const TextShape&) const = default;
};

/// Words that a picture beneath them shows already, as a page's bitmap does: they paint nothing, and are
/// there to be read. However many there are, they are one item, which frames compare by the address of the
/// list: once drawn, a list never changes.
struct PaintedText {
    std::shared_ptr<const std::vector<PageProtocol::Word>> words;
    /// Added to each word's box.
    Vector2 offset;
    /// Where the words show: each is cut to it, and one wholly outside it is left out.
    Rect rect;

    bool operator==(const PaintedText&) const = default;
};

struct DrawItem {
    /// The pixels that the box, or the lines of text, take up.
    Rect Bounds() const;
    /// Whole pixels, outside which it paints nothing.
    Rect PaintBounds() const;
    bool IsTransparent() const;
    /// Where nothing beneath it shows: an upright and a level band, each of which hides whatever lies wholly
    /// within it. None when it lets anything through.
    std::optional<std::array<Rect, 2>> SolidBands() const;
    /// Whether nothing beneath it shows anywhere in `area`.
    bool Hides(const Rect& area) const;
    /// The pixels that a rectangle in local units takes up, within the clip.
    Rect ScreenBounds(const Rect& local) const;

    bool operator==(const DrawItem&) const = default;

    std::variant<BoxShape, TextShape, PaintedText> shape;
    Placement placement;
    /// In local units, like the shape.
    std::optional<Rect> clip;
    Handle<Component> source;
};

/// A rectangle with its edges moved to the nearest pixel. One that has any area keeps at least a pixel.
Rect SnapToPixels(const Rect& rect);

}  // namespace Platform
