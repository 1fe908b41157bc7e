/*
 * Turns bytes into hexadecimal, decimal or UTF-8 text. The overloads with a range cut it out with
 * `Slice` and pass it to those that take a whole view.
 */
#include "network/byte_helper.h"

#include <fmt/core.h>

#include "platform/core/text.h"
#include "platform/core/unicode.h"

using namespace Platform;

namespace KCPNetwork::ByteHelper {

std::string ToHex(std::uint8_t byte) {
    return ToHex(ByteView(&byte, 1));
}

std::string ToHex(ByteView bytes) {
    return ToUpper(Platform::ToHex(bytes));
}

std::string ToHex(ByteView bytes, std::size_t offset, std::size_t count) {
    return ToHex(Slice(bytes, offset, count));
}

std::string ToHex(ByteView bytes, std::string_view format) {
    // A letter alone means at least one digit. The length test also keeps `substr(1)` away from an
    // empty format, which the next check rejects because `npos` is not 0.
    const auto digits = format.size() > 1 ? ParseInteger<std::uint8_t>(format.substr(1)) : std::uint8_t{1};
    if (format.find_first_of("XxDd") != 0 || !digits) {
        throw std::invalid_argument(fmt::format("\"{}\" is no format for a byte", format));
    }
    // "x2" gives the pattern "{:0>{}x}", which writes 10 as "0a". fmt has no "D" type, hence the
    // lower-case letter.
    const std::string pattern = fmt::format("{{:0>{{}}{}}}", format[0] == 'D' ? 'd' : format[0]);
    std::string text;
    // Widened to `unsigned` so that it prints as a number. Nothing separates the bytes: 1 and 255
    // under "D" give "1255".
    for (const unsigned byte : bytes) text += fmt::format(fmt::runtime(pattern), byte, int{*digits});
    return text;
}

std::string Utf8ToStr(ByteView bytes) {
    return ReadAsUtf8(bytes);
}

std::string Utf8ToStr(ByteView bytes, std::size_t index, std::size_t count) {
    return Utf8ToStr(Slice(bytes, index, count));
}

std::string ToStr(ByteView bytes) {
    return Utf8ToStr(bytes);
}

std::string ToStr(ByteView bytes, std::size_t index, std::size_t count) {
    return Utf8ToStr(bytes, index, count);
}

}  // namespace KCPNetwork::ByteHelper
