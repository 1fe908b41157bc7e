// Pixels in memory, and their PNG form. Any thread; one thread to an object.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/ui/color.h"

namespace Platform {

class Picture {
public:
    static constexpr int maxSide = 8192;

    /// Throws `std::invalid_argument` unless each side is from 1 to `maxSide`.
    Picture(int width, int height, Color32 fill = {});

    /// Throws `std::runtime_error` for anything but a whole PNG of an allowed size and at most `maxPixels`.
    static Picture DecodePng(ByteView png, int maxPixels = maxSide * maxSide);
    Bytes EncodePng() const;
    /// From rows of pixels in the form of `Data`, none of whose colour channels is above its alpha. Throws
    /// `std::invalid_argument` unless the sides are allowed and `pixels` holds exactly that many.
    static Picture FromPixels(int width, int height, std::vector<std::uint32_t> pixels);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    /// Counted from the top left. Throws `std::out_of_range` outside the picture.
    Color32 Pixel(int x, int y) const;
    /// Looks at every pixel.
    bool IsOpaque() const;

    /// Row after row, each pixel 0xAARRGGBB with premultiplied alpha.
    const std::uint32_t* Data() const { return m_pixels.data(); }

    bool operator==(const Picture&) const = default;

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

}  // namespace Platform
