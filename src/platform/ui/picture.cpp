/*
 * Makes pictures from a fill, a PNG or ready rows, and turns them back into a PNG or single
 * colours. Pixels are kept premultiplied, so a fill is scaled on its way in and `Pixel` divides on
 * the way out. Both PNG directions run through Cairo's stream functions, which call `TakeBytes` or
 * `AppendBytes` piece by piece. Sizes are checked before room is made for the pixels.
 */
#include "platform/ui/picture.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>

#include "platform/ui/cairo_surface.h"
#include "platform/ui/painter.h"

namespace Platform {
namespace {

std::uint32_t Premultiply(Color32 color) {
    // Adding 127 rounds to the nearest: channel 100 at alpha 128 gives (12800 + 127) / 255 = 50. A
    // channel of 255 becomes alpha itself, so none ends above it.
    const auto scaled = [&](std::uint32_t channel) { return (channel * color.a + 127) / 255; };
    return std::uint32_t{color.a} << 24 | scaled(color.r) << 16 | scaled(color.g) << 8 | scaled(color.b);
}

/// A few bytes can announce gigabytes of pixels, so the header is looked at before anything is decoded.
bool AnnouncesAllowedSize(ByteView png, int maxPixels) {
    constexpr std::size_t widthOffset = 16, heightOffset = 20;
    // The length comes first: it keeps `substr` and both `subspan` calls inside the input.
    if (png.size() < heightOffset + 4 || AsText(png).substr(12, 4) != "IHDR") return false;
    const auto side = [png](std::size_t offset) {
        std::uint32_t value = 0;
        for (const std::uint8_t byte : png.subspan(offset, 4)) value = value << 8 | byte;
        return value;
    };
    const std::uint32_t width = side(widthOffset), height = side(heightOffset);
    // The side test must stay on the left. It holds the product to 67108864, which fits an int;
    // 65536 by 65536 would wrap to 0 and pass.
    return std::max(width, height) <= Picture::maxSide && static_cast<int>(width * height) <= maxPixels;
}

cairo_status_t TakeBytes(void* source, unsigned char* out, unsigned int count) {
    ByteView& rest = *static_cast<ByteView*>(source);
    // A piece is given whole or not at all, so a PNG cut short ends as a failed decode.
    if (rest.size() < count) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(rest.begin(), count, out);
    rest = rest.subspan(count);
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t AppendBytes(void* target, const unsigned char* bytes, unsigned int count) {
    Bytes& all = *static_cast<Bytes*>(target);
    all.insert(all.end(), bytes, bytes + count);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Picture::Picture(int width, int height, Color32 fill) : m_width(width), m_height(height) {
    if (std::min(width, height) < 1 || std::max(width, height) > maxSide)
        throw std::invalid_argument(fmt::format("a picture cannot be {}x{} pixels", width, height));
    m_pixels.assign(static_cast<std::size_t>(width) * height, Premultiply(fill));
}

Picture Picture::DecodePng(ByteView png, int maxPixels) {
    if (!AnnouncesAllowedSize(png, maxPixels))
        throw std::runtime_error(
            fmt::format("not a PNG of at most {} pixels, {} a side", maxPixels, maxSide));
    const CairoSurface decoded(cairo_image_surface_create_from_png_stream(TakeBytes, &png),
                               cairo_surface_destroy);
    // Cairo reports failure through the surface's status, not a null pointer, so this precedes any
    // use of its size.
    if (cairo_surface_status(decoded.get()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("a damaged PNG");

    Picture picture(cairo_image_surface_get_width(decoded.get()),
                    cairo_image_surface_get_height(decoded.get()));
    const Painter painter(picture);
    cairo_set_source_surface(painter.Context(), decoded.get(), 0, 0);
    cairo_paint(painter.Context());
    return picture;
}

Picture Picture::FromPixels(int width, int height, std::vector<std::uint32_t> pixels) {
    Picture picture(1, 1);
    // The sides are tested before they are multiplied: a negative one would turn into a huge
    // count.
    if (std::min(width, height) < 1 || std::max(width, height) > maxSide ||
        pixels.size() != static_cast<std::size_t>(width) * height)
        throw std::invalid_argument(fmt::format("{} pixels for {}x{}", pixels.size(), width, height));
    picture.m_width = width;
    picture.m_height = height;
    picture.m_pixels = std::move(pixels);
    return picture;
}

Bytes Picture::EncodePng() const {
    Bytes png;
    // RGB24 has the same 32-bit layout but ignores the alpha byte, so an opaque picture gives a
    // PNG without an alpha channel.
    const auto surface = SurfaceOf(*this, IsOpaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32);
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), AppendBytes, &png);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(fmt::format("cannot encode a PNG: {}", cairo_status_to_string(status)));
    return png;
}

Color32 Picture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        throw std::out_of_range(fmt::format("no pixel at {},{} in a {}x{} picture", x, y, m_width, m_height));
    const std::uint32_t pixel = m_pixels[static_cast<std::size_t>(y) * m_width + x];
    const std::uint32_t alpha = pixel >> 24;
    // Nothing is left of the colour at alpha 0, and the division below would be by zero.
    if (alpha == 0) return {};
    const auto channel = [&](int shift) {
        // Undoes `Premultiply`, rounding to the nearest: 50 at alpha 128 gives (12750 + 64) / 128
        // = 100. The lower the alpha, the coarser the result.
        return static_cast<std::uint8_t>(((pixel >> shift & 0xff) * 255 + alpha / 2) / alpha);
    };
    return {channel(16), channel(8), channel(0), static_cast<std::uint8_t>(alpha)};
}

bool Picture::IsOpaque() const {
    std::uint32_t common = ~0U;
    // The top byte stays 0xff only if no pixel lacks a bit of alpha.
    for (const std::uint32_t pixel : m_pixels) common &= pixel;
    return common >> 24 == 0xff;
}

}  // namespace Platform
