// Colours. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/json_fwd.h"

namespace Platform {

/// Channels from 0 to 1, not premultiplied. White by default.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    bool operator==(const Color&) const = default;
    Color operator*(const Color& tint) const { return {r * tint.r, g * tint.g, b * tint.b, a * tint.a}; }
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    bool operator==(const Color32&) const = default;
};

Color ToColor(Color32 color);
/// Clamps each channel, and rounds halves to the even value.
Color32 ToColor32(Color color);

/// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a common name such as "blue".
std::optional<Color> ParseColor(std::string_view text);

/// A text that `ParseColor` knows.
void ReadJson(const Json& value, Color& out);

}  // namespace Platform
