// Questions about rendered pixels that hold for any font.
#pragma once

#include "platform/ui/picture.h"
#include "platform/ui/rect.h"

namespace Testing {

/// The box around the pixels of exactly that colour; empty when there are none.
inline Platform::Rect Extent(const Platform::Picture& picture, Platform::Color32 color) {
    Platform::Rect extent;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            if (picture.Pixel(x, y) == color)
                extent = extent.Union({static_cast<float>(x), static_cast<float>(y), 1, 1});
        }
    }
    return extent;
}

}  // namespace Testing
