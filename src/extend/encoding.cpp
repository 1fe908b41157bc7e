#include "extend/encoding.h"

#include <charconv>

#include "platform/core/base64.h"
#include "platform/core/text.h"
#include "platform/core/unicode.h"

using namespace Platform;

namespace GlobalUtils {
namespace {

/// Removes the first escape or plain byte from `text`, which must not be empty.
std::uint8_t TakeUnescaped(std::string_view& text) {
    const char first = text.front();
    text.remove_prefix(1);
    if (first == '%' && text.size() >= 2) {
        std::uint8_t byte = 0;
        if (std::from_chars(text.data(), text.data() + 2, byte, 16).ptr == text.data() + 2) {
            text.remove_prefix(2);
            return byte;
        }
    }
    return first == '+' ? ' ' : first;
}

}  // namespace

std::string ToBase64String(std::string_view str) {
    return ToBase64(AsBytes(str));
}

std::string Base64ToCommonString(std::string_view str) {
    const auto bytes = FromBase64(str);
    return bytes ? ReadAsUtf8(*bytes) : "";
}

std::string ToUrlEncode(std::string_view str) {
    return UrlEscape(str);
}

std::string ToUrlDecode(std::string_view str) {
    Bytes bytes;
    while (!str.empty()) bytes.push_back(TakeUnescaped(str));
    return ReadAsUtf8(bytes);
}

}  // namespace GlobalUtils
