/*
 * Pins how UTF-8 is decoded one code point at a time and how strictly text is read as an integer.
 */
#include "platform/core/text.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

TEST(TextTest, InvalidUtf8IsReplacedByteByByte) {
    const std::pair<std::string_view, std::u32string> cases[] = {
        {"aé中😀", U"aé中😀"},
        {"\xE4\xB8", U"\uFFFD\uFFFD"},                      // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xE4-", U"\uFFFD-"},
    };
    for (auto [text, expected] : cases) {
        // TakeCodePoint shortens the view it is given, so this loop ends only if a malformed byte
        // is consumed as well.
        std::u32string decoded;
        while (!text.empty()) decoded += TakeCodePoint(text);
        EXPECT_EQ(decoded, expected);
    }
}

TEST(TextTest, IntegersAllowASignAndWhiteSpaceAndNothingElse) {
    EXPECT_EQ(ParseInteger<int>("\u3000+12\t"), 12);
    EXPECT_EQ(ParseInteger<int>("-2147483648"), -2147483648);
    // The last entry is one past the largest int and must give nothing instead of wrapping.
    for (const char* bad : {"", " ", "+", "+-1", "12x", "1 2", "1.5", "2147483648"}) {
        EXPECT_EQ(ParseInteger<int>(bad), std::nullopt) << bad;
    }
}

}  // namespace
