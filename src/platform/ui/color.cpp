/*
 * Turns colour texts and bytes into float channels and back. ParseColor sends a text with '#' to
 * ParseHex and looks others up in a table of hex texts, so both ways end in the same parser.
 * ReadJson throws where ParseColor finds nothing.
 */
#include "platform/ui/color.h"

#include <algorithm>
#include <cmath>

#include "platform/core/json.h"
#include "platform/core/text.h"

namespace Platform {
namespace {

constexpr std::pair<std::string_view, std::string_view> namedColors[] = {
    {"black", "#000"},     {"blue", "#00f"},      {"brown", "#a52a2a"}, {"cyan", "#0ff"},
    {"gray", "#808080"},   {"green", "#008000"},  {"grey", "#808080"},  {"magenta", "#f0f"},
    {"orange", "#ffa500"}, {"purple", "#800080"}, {"red", "#f00"},      {"white", "#fff"},
    {"yellow", "#ff0"},
};

std::uint8_t ToByte(float channel) {
    // NaN fails the comparison and becomes 0, so the cast gets no value out of range; 0.5 gives
    // 127.5 and then 128.
    return channel > 0 ? static_cast<std::uint8_t>(std::nearbyint(std::min(channel, 1.0F) * 255)) : 0;
}

std::optional<Color> ParseHex(std::string_view digits) {
    std::string full;
    // Three or four digits are doubled, and six gain full opacity: "0ff" becomes 00ffff, then
    // 00ffffff. Lengths other than 3, 4, 6 and 8 fail the test below.
    for (const char digit : digits) full.append(digits.size() <= 4 ? 2 : 1, digit);
    if (full.size() == 6) full += "ff";
    std::uint32_t value = 0;
    const char* const end = full.data() + full.size();
    // from_chars stops at the first character that is no hex digit, so only stopping at the end
    // proves that all were read.
    if (full.size() != 8 || std::from_chars(full.data(), end, value, 16).ptr != end) return std::nullopt;
    const auto channel = [value](int shift) { return static_cast<std::uint8_t>(value >> shift); };
    return ToColor({channel(24), channel(16), channel(8), channel(0)});
}

}  // namespace

Color ToColor(Color32 color) {
    return {color.r / 255.0F, color.g / 255.0F, color.b / 255.0F, color.a / 255.0F};
}

Color32 ToColor32(Color color) {
    return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

std::optional<Color> ParseColor(std::string_view text) {
    if (text.starts_with('#')) return ParseHex(text.substr(1));
    const std::string lower = ToLower(text);
    for (const auto& [name, hex] : namedColors) {
        if (name == lower) return ParseColor(hex);
    }
    return std::nullopt;
}

void ReadJson(const Json& value, Color& out) {
    const auto color = value.is_string() ? ParseColor(value.get<std::string>()) : std::nullopt;
    if (!color) throw JsonError(R"(expected a colour such as "#rrggbb" or "#rrggbbaa")");
    out = *color;
}

}  // namespace Platform
