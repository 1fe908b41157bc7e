/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Reading UTF-8 goes through
 * TakeCodePoint, whose loops end only because it shortens the view it is given. Writing UTF-8 goes
 * through one encoder that fills a caller's buffer, wrapped for appending to strings.
 */
#include "platform/core/unicode.h"

#include "platform/core/text.h"

namespace Platform {
namespace {

constexpr char32_t highSurrogates = 0xD800;
constexpr char32_t lowSurrogates = 0xDC00;
constexpr char32_t firstPaired = 0x10000;

bool IsAmong(char32_t surrogates, char32_t unit) {
    return unit >= surrogates && unit < surrogates + 0x400;
}

// The qualified name is needed, as this overload hides the outer one. The buffer is filled before
// append reads it.
void AppendUtf8(std::string& text, char32_t character) {
    char bytes[4];
    text.append(bytes, Platform::AppendUtf8(bytes, character));
}

}  // namespace

// Writes no terminator; `into` needs room for up to four bytes.
std::size_t AppendUtf8(char* into, char32_t character) {
    constexpr char32_t leads[] = {0x00, 0xC0, 0xE0, 0xF0};
    // Counts continuation bytes: U+20AC passes two tests, giving E2 82 AC.
    int following = (character >= 0x80) + (character >= 0x800) + (character >= firstPaired);
    const std::size_t length = static_cast<std::size_t>(following) + 1;
    *into++ = static_cast<char>(leads[following] | character >> 6 * following);
    while (following-- > 0) *into++ = static_cast<char>(0x80 | (character >> 6 * following & 0x3F));
    return length;
}

std::string ReadAsUtf8(ByteView bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::string_view rest = AsText(bytes); !rest.empty();) AppendUtf8(text, TakeCodePoint(rest));
    return text;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string units;
    while (!text.empty()) {
        const char32_t character = TakeCodePoint(text);
        if (character < firstPaired) {
            units += static_cast<char16_t>(character);
        } else {
            units += static_cast<char16_t>(highSurrogates + ((character - firstPaired) >> 10));
            // Needs no subtraction, as 0x10000 has its low ten bits clear: U+1F600 gives D83D
            // DE00.
            units += static_cast<char16_t>(lowSurrogates + (character & 0x3FF));
        }
    }
    return units;
}

std::string FromUtf16(std::u16string_view units) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t character = units[i];
        if (IsAmong(highSurrogates, character) && i + 1 < units.size() &&
            IsAmong(lowSurrogates, units[i + 1])) {
            // The increment consumes the low half, so the loop does not meet it again as a lone
            // surrogate.
            character = firstPaired + ((character - highSurrogates) << 10) + (units[++i] - lowSurrogates);
        } else if (IsAmong(highSurrogates, character) || IsAmong(lowSurrogates, character)) {
            character = U'\uFFFD';
        }
        AppendUtf8(text, character);
    }
    return text;
}

}  // namespace Platform
