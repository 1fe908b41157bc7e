/*
 * Checks conversion between UTF-8 and UTF-16, surrogate pairs included.
 */
#include "platform/core/unicode.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

TEST(UnicodeTest, ConvertsEveryLengthOfCharacterAndReplacesLoneSurrogates) {
    EXPECT_EQ(ToUtf16("aé热😀"), u"aé热😀");
    EXPECT_EQ(FromUtf16(u"aé热😀"), "aé热😀");
    // The first two units are a pair in the wrong order, so each is replaced.
    EXPECT_EQ(FromUtf16(std::u16string{0xDE00, 0xD83D, u'a', 0xD83D}), "\uFFFD\uFFFDa\uFFFD");
}

}  // namespace
