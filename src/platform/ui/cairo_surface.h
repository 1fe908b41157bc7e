// A picture as Cairo sees it. For the toolkit's own source files.
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/ui/picture.h"

namespace Platform {

using CairoSurface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

/// It shares the picture's pixels, so the picture must outlive it. Draw only onto one that is not const.
inline CairoSurface SurfaceOf(const Picture& picture, cairo_format_t format = CAIRO_FORMAT_ARGB32) {
    auto* const pixels = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(picture.Data()));
    return {cairo_image_surface_create_for_data(pixels, format, picture.Width(), picture.Height(),
                                                picture.Width() * 4),
            cairo_surface_destroy};
}

}  // namespace Platform
