#include <gtest/gtest.h>

#include <set>

#include "network/byte_helper.h"
#include "network/network_helper.h"
#include "network/random_helper.h"

using namespace KCPNetwork;
using namespace Platform;

namespace {

TEST(NetworkHelperTest, OnlyANumericHostWithAPortIsAnAddress) {
    EXPECT_EQ(NetworkHelper::ToIPEndPoint("10.0.0.5:7000"),
              (IPEndPoint{.address = {10, 0, 0, 5}, .port = 7000}));
    EXPECT_EQ(NetworkHelper::ToIPEndPoint("::1:7000").ToString(), "[::1]:7000");
    for (const char* bad : {"10.0.0.5", "10.0.0.5:", "10.0.0.5:x", "10.0.0.5:65536", "10.0.0.5:-1",
                            "localhost:80", "a:b:7000", ""}) {
        EXPECT_THROW(NetworkHelper::ToIPEndPoint(bad), std::invalid_argument) << bad;
    }
}

TEST(RandomHelperTest, TheUpperBoundIsExclusive) {
    std::set<int> drawn;
    for (int i = 0; i < 500; ++i) drawn.insert(RandomHelper::RandomNumber(5, 8));
    EXPECT_EQ(drawn, (std::set{5, 6, 7}));
    EXPECT_THROW(RandomHelper::RandomNumber(6, 5), std::invalid_argument);
}

TEST(ByteHelperTest, BytesBecomeText) {
    const Bytes bytes{0x0A, 0xFF, 'h', 0xE6, 0x88, 0xBF};
    EXPECT_EQ(ByteHelper::ToHex(bytes, 0, 2), "0AFF");
    EXPECT_EQ(ByteHelper::ToHex(Bytes{0x0A, 0xFF}, "x"), "aff");
    EXPECT_EQ(ByteHelper::ToHex(Bytes{0x0A, 0xFF}, "X3"), "00A0FF");
    EXPECT_EQ(ByteHelper::ToHex(Bytes{0x0A, 0xFF}, "D3"), "010255");
    EXPECT_EQ(ByteHelper::Utf8ToStr(bytes, 1, 5), "\uFFFDh房");
    EXPECT_THROW(ByteHelper::ToHex(bytes, "{}"), std::invalid_argument);
    EXPECT_THROW(ByteHelper::ToStr(bytes, 5, 2), std::out_of_range);
}

TEST(ByteHelperTest, WriteToIsLittleEndianAndStaysInsideTheArray) {
    Bytes bytes(7);
    ByteHelper::WriteTo(bytes, 0, std::uint16_t{0x1234});
    ByteHelper::WriteTo(bytes, 3, std::int32_t{-2});
    EXPECT_THROW(ByteHelper::WriteTo(bytes, 4, std::uint32_t{1}), std::out_of_range);
    EXPECT_EQ(bytes, (Bytes{0x34, 0x12, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
