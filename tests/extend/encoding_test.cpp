/*
 * Checks Base64 and URL escaping both ways, including what broken input turns into: Base64 gives
 * up the whole text, while URL decoding keeps a broken escape as written.
 */
#include "extend/encoding.h"

#include <gtest/gtest.h>

using namespace GlobalUtils;

namespace {

TEST(EncodingTest, Base64RoundTripsAndGivesTheEmptyTextForAnythingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"热更新😀", "54Ot5pu05paw8J+YgA=="}};
    for (const auto& [text, base64] : cases) {
        EXPECT_EQ(ToBase64String(text), base64);
        EXPECT_EQ(Base64ToCommonString(base64), text);
    }
    const std::string large(200'000, 'x');
    EXPECT_TRUE(Base64ToCommonString(ToBase64String(large)) == large);
    EXPECT_EQ(Base64ToCommonString(" Zm9v\r\nZg=="), "foof");
    // Decodes to the bytes 61 FF 62; FF can't occur in UTF-8 and becomes the replacement
    // character.
    EXPECT_EQ(Base64ToCommonString("Yf9i"), "a\uFFFDb");
    for (const char* bad : {"Zg", "Zg=", "Z===", "====", "Zg==Zg==", "Zm9-"}) {
        EXPECT_EQ(Base64ToCommonString(bad), "") << bad;
    }
}

TEST(EncodingTest, UrlEscapesRoundTripAndBrokenOnesStay) {
    EXPECT_EQ(ToUrlEncode("a b+c/热~"), "a+b%2bc%2f%e7%83%ad~");
    EXPECT_EQ(ToUrlDecode("a+b%2bc%2F%E7%83%ad~"), "a b+c/热~");
    // %ff is a proper escape, but its byte isn't valid text.
    EXPECT_EQ(ToUrlDecode("%zz%4g%-1%ff%4"), "%zz%4g%-1\uFFFD%4");
}

}  // namespace
