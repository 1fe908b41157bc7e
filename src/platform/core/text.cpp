/*
 * Takes UTF-8 text apart and builds changed copies of it. `Trim`, `Abridge` and `Printable` walk a
 * text by calling `TakeCodePoint` on a shrinking view, which comes to an end because each call
 * removes at least one byte. Functions that return views point into the caller's text, which must
 * outlive the result.
 */
#include "platform/core/text.h"

#include <cxxabi.h>
#include <fmt/core.h>

#include <bit>
#include <cstdlib>
#include <memory>

namespace Platform {
namespace {

std::string ShiftLetters(std::string_view text, char fromA, char toA) {
    std::string result(text);
    for (char& c : result) {
        // Shifts one range of 26 letters: 'C' - 'A' + 'a' is 'c'. The bytes of non-ASCII
        // characters lie outside both ranges.
        if (c >= fromA && c < fromA + 26) c = static_cast<char>(c - fromA + toA);
    }
    return result;
}

}  // namespace

char32_t TakeCodePoint(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    // The leading one bits give the length: 0xE2 is 11100010, so three bytes. None means ASCII; a
    // single one marks a continuation byte, which cannot lead.
    const auto length = static_cast<std::size_t>(std::countl_one(lead));
    if (length >= 2 && length <= 4 && length <= text.size()) {
        char32_t character = lead & (0x7F >> length);
        bool continued = true;
        for (const char next : text.substr(1, length - 1)) {
            continued = continued && (next & 0xC0) == 0x80;
            character = character << 6 | (next & 0x3F);
        }
        // The least value that needs each length, to refuse overlong forms: C0 80 decodes to 0,
        // which is below 0x80.
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
        if (continued && character >= smallest[length] && character <= 0x10FFFF && !surrogate) {
            text.remove_prefix(length);
            return character;
        }
    }
    // Only the lead goes, so a valid character right after a broken sequence is still found.
    text.remove_prefix(1);
    return length == 0 ? lead : U'\uFFFD';
}

bool IsWhiteSpace(char32_t character) {
    constexpr std::u32string_view others = U" \u0085\u00A0\u1680\u2028\u2029\u202F\u205F\u3000";
    return (character >= U'\t' && character <= U'\r') || (character >= 0x2000 && character <= 0x200A) ||
           others.find(character) != std::u32string_view::npos;
}

std::string_view Trim(std::string_view text) {
    const char* begin = nullptr;
    const char* end = nullptr;
    for (std::string_view rest = text; !rest.empty();) {
        const char* const at = rest.data();
        if (IsWhiteSpace(TakeCodePoint(rest))) continue;
        if (!begin) begin = at;
        // Moves only past characters that are not white space, so it ends up behind the last of
        // them and inner white space stays.
        end = rest.data();
    }
    return begin ? std::string_view(begin, end) : text.substr(0, 0);
}

std::string Abridge(std::string_view text, std::size_t characters) {
    std::string_view rest = text;
    // Counts code points, so the cut never falls inside a valid character.
    for (; characters > 0 && !rest.empty(); --characters) TakeCodePoint(rest);
    text.remove_suffix(rest.size());
    return std::string(text) + (rest.empty() ? "" : "…");
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.push_back(text);
    return pieces;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would be found at 0 for ever.
    if (from.empty()) return std::string(text);
    std::string result;
    for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
        result.append(text.substr(0, at)).append(to);
        // The search goes on behind the match and never looks into what `to` put in.
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

std::string ToLower(std::string_view text) {
    return ShiftLetters(text, 'A', 'a');
}

std::string ToUpper(std::string_view text) {
    return ShiftLetters(text, 'a', 'A');
}

std::string ToHex(ByteView bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) text.append({digits[byte >> 4], digits[byte & 0xF]});
    return text;
}

std::string Printable(std::string_view line) {
    std::string shown;
    shown.reserve(line.size());
    while (!line.empty()) {
        std::string_view rest = line;
        const char32_t character = TakeCodePoint(rest);
        const std::string_view taken = line.substr(0, line.size() - rest.size());
        line = rest;
        const bool control = character < 0x20 || (character >= 0x7F && character < 0xA0);
        // A genuine U+FFFD takes three bytes and a broken sequence one, so the size tells them
        // apart.
        if (!control && (character != U'\uFFFD' || taken.size() > 1)) {
            shown += taken;
            continue;
        }
        // Escapes byte by byte: the control U+0085 shows as `\xc2\x85`.
        for (const char byte : taken) shown += fmt::format("\\x{:02x}", static_cast<unsigned char>(byte));
    }
    return shown;
}

std::string UrlEscape(std::string_view text) {
    constexpr std::string_view reserved = R"(@&;:<>=?"'/\!#%+$,{}|^[]`)";
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == ' ') {
            escaped += '+';
        } else if (byte < 32 || byte > 126 || reserved.find(c) != std::string_view::npos) {
            escaped.append("%").append(ToHex({&byte, 1}));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string_view FileNameWithoutExtension(std::string_view path) {
    // Without a "/", `npos + 1` wraps to 0 and the whole path is the name. "a/b.tar.gz" gives
    // "b.tar", and ".profile" gives an empty name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

std::string FillPattern(std::string_view pattern, std::string_view argument) {
    return ReplaceAll(pattern, "{0}", argument);
}

std::string TypeName(const std::type_info& type) {
    // The demangled name is allocated with `malloc`, hence `std::free`. A name that cannot be
    // demangled gives null, and the raw one is returned.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr), &std::free);
    return name ? name.get() : type.name();
}

}  // namespace Platform
