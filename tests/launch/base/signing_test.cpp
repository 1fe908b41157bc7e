/*
 * Checks the signed request parameters, the language they carry and the URL escaping. The fixture
 * fills ClientConfig::Instance directly, and the signing code takes the app id, secret and channel
 * from the selected server there and the language from PrefsUtil.
 */
#include "launch/base/signing.h"

#include "launch/base/client_config.h"
#include "launch/base/prefs_util.h"
#include "support/test_engine.h"

using namespace Patch;
using testing::ElementsAre;
using testing::Key;
using testing::Pair;

namespace {

struct SigningTest : testing::Test, Testing::TestEngine {
    SigningTest() {
        // Neither serverId nor selectSeverType is set, so the look-up relies on their defaults
        // being equal. Setting selectSeverType to 9 later makes signing throw.
        ClientConfig::Instance.emplace().serverList.push_back(
            {.app_id = "orvi", .app_secret = "s3cret", .source_channel_code = "store"});
    }
};

TEST_F(SigningTest, BothFormsCarryTheDigestOfTheSortedNonBlankFieldsAndTheSecret) {
    PrefsUtil::SetString("LANGUAGE_TYPE", "EN");
    const Platform::TextPairs custom{
        {"server_type", "2"}, {"lang", "fr"}, {"note", " \u3000"}, {"client_version_code", "10000000"}};
    // The stored language replaces the caller's "fr", in lower case. The blank note is left out of
    // the signed text, though the list form still carries it.
    const std::string text =
        "app_id=orvi&client_version_code=10000000&lang=en&os_version=3&server_type=2"
        "&source_channel_code=store&tp=1700000000";
    const std::string sign = "eaeb1fb60de7b9a63d808dfafe2bd8df";  // printf '%ss3cret' "$text" | md5sum

    EXPECT_EQ(PatchUtil::CommonRequestParameter(custom), text + "&sign=" + sign);
    EXPECT_THAT(PatchUtil::CommonRequestParameterWebRequest(custom),
                ElementsAre(Key("app_id"), Key("client_version_code"), Pair("lang", "en"),
                            Pair("note", " \u3000"), Key("os_version"), Key("server_type"),
                            Key("source_channel_code"), Key("tp"), Pair("sign", sign)));

    ClientConfig::Instance->selectSeverType = 9;
    EXPECT_THROW(PatchUtil::CommonRequestParameter({}), std::runtime_error);
}

TEST_F(SigningTest, KeysSortInDictionaryOrder) {
    // Underscore sorts before digits and digits before letters. Case decides only between
    // otherwise equal keys, lower case first; byte order would put Zb ahead of them all.
    EXPECT_THAT(
        PatchUtil::CommonRequestParameter({{"Zb", "."}, {"zc", "."}, {"zb", "."}, {"z1", "."}, {"z_", "."}}),
        testing::HasSubstr("tp=1700000000&z_=.&z1=.&zb=.&Zb=.&zc=.&sign="));
}

TEST_F(SigningTest, TheLanguageIsTheCurrentUsersAndChineseByDefault) {
    PrefsUtil::SetString("LANGUAGE_TYPE", "cn");
    // A stored lower-case "cn" gives "en", whereas player7, who has nothing stored yet, gets "cn".
    EXPECT_EQ(PatchUtil::GetLanguage(), "en");
    PrefsUtil::UserKey = "player7";
    EXPECT_EQ(PatchUtil::GetLanguage(), "cn");
    PrefsUtil::SetString("LANGUAGE_TYPE", "EN");
    // The stored key is the user key followed by the name; passing true reads a key without adding
    // that prefix.
    EXPECT_EQ(PrefsUtil::GetString("player7LANGUAGE_TYPE", "", true), "EN");
}

TEST(UrlEncodeTest, EscapesWholeCharactersInEitherCase) {
    EXPECT_EQ(PatchUtil::UrlEncode("a b+c/~*é😀", false), "a+b%2bc%2f~*%c3%a9%f0%9f%98%80");
    // In this form a space comes out as %2B, just like a plus sign.
    EXPECT_EQ(PatchUtil::UrlEncode("a b+c/~*é😀", true), "a%2Bb%2Bc%2F~*%C3%A9%F0%9F%98%80");
}

}  // namespace
