/*
 * Checks that JSON errors name the place but not the content, and that nesting is limited.
 */
#include "platform/core/json.h"

#include <gmock/gmock.h>

using namespace Platform;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

TEST(JsonTest, MissingAndNullFieldsKeepTheirValuesAndWrongOnesAreNamed) {
    // 2147483648 is one more than a 32-bit `int` can hold, and the quoted "2" is no number.
    const Json json = ParseJson(R"({"null": null, "big": 2147483648, "list": [1, "2"]})");
    int number = 5;
    std::vector<int> list;
    ReadField(json, "null", number);
    ReadField(json, "missing", number);
    EXPECT_EQ(number, 5);
    EXPECT_THAT([&] { ReadField(json, "big", number); }, ThrowsMessage<JsonError>(HasSubstr("\"big\"")));
    EXPECT_THAT([&] { ReadField(json, "list", list); }, ThrowsMessage<JsonError>(HasSubstr("\"list\"")));
}

TEST(JsonTest, AnErrorNeverQuotesTheText) {
    EXPECT_THAT([] { ParseJson("{\n\"app_secret\": \"hunter2"); },
                ThrowsMessage<JsonError>(AllOf(HasSubstr("line 2"), Not(HasSubstr("hunter2")))));
}

TEST(JsonTest, DeepNestingIsRefusedButBracketsInTextsDoNotCount) {
    const std::string brackets(100'000, '[');
    EXPECT_THROW(ParseJson(brackets + std::string(100'000, ']')), JsonError);
    // The text opens with an escaped quote; taking that for its end would make the 100,000
    // brackets count as nesting.
    EXPECT_EQ(ParseJson("\"\\\"" + brackets + "\""), "\"" + brackets);
}

}  // namespace
