// An upright rectangle. Throughout the UI, x grows to the right and y downwards.
#pragma once

#include <algorithm>

#include "platform/engine/vector.h"

namespace Platform {

// Stores a corner and a size, while the set operations work on edges and convert back through
// `FromEdges`. Edges are not sorted, so a width or height can be negative; `IsEmpty` is the test
// for that.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static Rect FromEdges(float left, float top, float right, float bottom) {
        return {left, top, right - left, bottom - top};
    }

    float Right() const { return x + width; }
    float Bottom() const { return y + height; }
    Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    // Written as a negation so that NaN sides count as empty too, like zero and negative ones.
    bool IsEmpty() const { return !(width > 0 && height > 0); }

    /// The right and bottom edges are outside.
    bool Contains(Vector2 point) const {
        return point.x >= x && point.x < Right() && point.y >= y && point.y < Bottom();
    }
    // Shared edges count, so a rectangle covers itself.
    bool Covers(const Rect& other) const {
        return x <= other.x && y <= other.y && Right() >= other.Right() && Bottom() >= other.Bottom();
    }

    Rect Intersection(const Rect& other) const {
        // Rectangles that lie apart give a negative side: 0 to 10 with 20 to 30 has left 20, right
        // 10 and width -10, which is empty.
        return FromEdges(std::max(x, other.x), std::max(y, other.y), std::min(Right(), other.Right()),
                         std::min(Bottom(), other.Bottom()));
    }
    /// An empty rectangle adds nothing.
    Rect Union(const Rect& other) const {
        if (IsEmpty() || other.IsEmpty()) return IsEmpty() ? other : *this;
        return FromEdges(std::min(x, other.x), std::min(y, other.y), std::max(Right(), other.Right()),
                         std::max(Bottom(), other.Bottom()));
    }
    Rect Moved(Vector2 by) const { return {x + by.x, y + by.y, width, height}; }
    // A negative amount shrinks it: width 10 grown by -6 becomes -2, which is empty.
    Rect Grown(float by) const { return {x - by, y - by, width + 2 * by, height + 2 * by}; }

    bool operator==(const Rect&) const = default;
};

}  // namespace Platform
