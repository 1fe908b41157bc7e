// Helpers for UTF-8 text. Any thread.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/bytes.h"

namespace Platform {

/// Pairs whose order counts, such as the fields of a form.
using TextPairs = std::vector<std::pair<std::string, std::string>>;

/// Removes the first character from `text`, which must not be empty, and returns it. A byte that starts
/// no valid sequence is removed alone and gives U+FFFD.
char32_t TakeCodePoint(std::string_view& text);

bool IsWhiteSpace(char32_t character);

/// `text` without the Unicode white space at its ends.
std::string_view Trim(std::string_view text);

/// `text` if it has at most `characters` characters; otherwise that many of them and an ellipsis.
std::string Abridge(std::string_view text, std::size_t characters);

/// Empty pieces are kept, so there is always one piece more than there are separators.
std::vector<std::string_view> Split(std::string_view text, char separator);

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

/// These change the ASCII letters only.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

/// Two lower-case digits a byte.
std::string ToHex(ByteView bytes);

/// `line` as a terminal shows it: control characters, and bytes that are not UTF-8, as `\xHH`.
std::string Printable(std::string_view line);

/// Form escaping: a space gives "+"; reserved, control and non-ASCII bytes give "%" and lower-case digits.
std::string UrlEscape(std::string_view text);

/// The text after the last "/", up to its last ".".
std::string_view FileNameWithoutExtension(std::string_view path);

/// Puts `argument` in place of each "{0}". For patterns that are data, such as string-table texts.
std::string FillPattern(std::string_view pattern, std::string_view argument);

/// The type's name as the source spells it, with its namespace.
std::string TypeName(const std::type_info& type);

/// A decimal integer with an optional sign and surrounding white space; nothing if it is none or too big.
template <std::integral T>
std::optional<T> ParseInteger(std::string_view text) {
    text = Trim(text);
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace Platform
