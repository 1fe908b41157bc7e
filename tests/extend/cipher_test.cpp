/*
 * Compares the cipher with the openssl program as an independent reference, in both directions,
 * and checks how bad keys and input are reported. Key and IV are state of the process that SetKey
 * or LoadEncryptKey replaces, so each test sets its own before it encrypts.
 */
#include "extend/cipher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/core/unicode.h"
#include "support/process.h"

using namespace GlobalUtils;
using namespace Platform;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

constexpr const char* key16 = "0123456789abcdef";
constexpr const char* iv = "AAECAwQFBgcICQoLDA0ODw==";
constexpr const char* ivInHex = "000102030405060708090a0b0c0d0e0f";

std::string OpensslEncrypt(const std::string& key, std::string plain, std::vector<std::string> options = {}) {
    const Testing::TempDir folder;
    // Fills up with zero bytes to whole blocks, 17 bytes becoming 32 and an empty text staying
    // empty, because -nopad makes openssl add none.
    plain.resize((plain.size() + 15) / 16 * 16);
    options.insert(options.begin(),
                   {"openssl", "enc", "-aes-" + std::to_string(key.size() * 8) + "-cbc", "-nopad", "-K",
                    ToHex(AsBytes(key)), "-iv", ivInHex, "-in", Testing::WriteFile(folder / "plain", plain)});
    Testing::Process openssl(options);
    EXPECT_EQ(openssl.Wait(), 0);
    return openssl.Output();
}

TEST(CipherTest, ThereIsNoBuiltInKey) {
    // Holds only while nothing in this process has set a key yet, so it comes first.
    EXPECT_THROW(Encrypt("text"), std::invalid_argument);
}

TEST(CipherTest, TextsAgreeWithOpensslForEveryKeySize) {
    const std::pair<std::string, std::string> cases[] = {
        {key16, "exactly 16 bytes"},
        {key16, "seventeen bytes.."},
        {"八个汉字作为密钥", "热更新"},
        {std::string(key16) + key16, std::string("a\0b", 3)},
        {key16, ""},
    };
    for (const auto& [key, plain] : cases) {
        SetKey(key, iv);
        const std::string expected = OpensslEncrypt(key, plain, {"-base64", "-A"});
        EXPECT_EQ(Encrypt(plain), Trim(expected));
        EXPECT_EQ(Decrypt(expected), plain);
    }
}

TEST(CipherTest, BytesAgreeWithOpensslAndKeepTheirPadding) {
    Bytes plain(200'001);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = i % 251;
    SetKey(key16, iv);
    const std::string expected = OpensslEncrypt(key16, std::string(AsText(plain)));
    EXPECT_TRUE(AsText(*Encrypt(plain)) == expected);
    // 200,001 bytes need 12,501 blocks, or 200,016 bytes. Unlike texts, bytes come back with the
    // 15 zeros added.
    plain.resize(200'016);
    EXPECT_TRUE(Decrypt(AsBytes(expected)) == plain);
    EXPECT_FALSE(Encrypt(std::nullopt));
}

TEST(CipherTest, AScrambledKeyIsUnscrambledByCharacterNotByByte) {
    std::u16string scrambled = u"zyx钥密9876543";
    // The key is stored backwards with each UTF-16 unit shifted. Reversing bytes instead would
    // tear 密 and 钥 apart.
    for (char16_t& unit : scrambled) unit -= ORVI_KEY_SCRAMBLE;
    LoadEncryptKey(FromUtf16(scrambled), iv);
    const std::string encrypted = Encrypt("secret");
    SetKey("3456789密钥xyz", iv);
    EXPECT_EQ(Decrypt(encrypted), "secret");
}

TEST(CipherTest, AWrongKeyIvOrInputIsAClearError) {
    // The IV text doubles as good input, since it decodes to exactly one block.
    const char* block = iv;
    const struct {
        const char *key, *iv, *input, *message;
    } cases[] = {
        {"", "", block, "no cipher key is set"},          {"short", iv, block, "key has 5 bytes"},
        {key16, "AAEC", block, "IV is not 16 bytes"},     {key16, "not base64!", block, "IV is not 16 bytes"},
        {key16, iv, "not base64!", "text is not Base64"}, {key16, iv, "AAEC", "not whole blocks"},
    };
    for (const auto& c : cases) {
        // Outside the checked call, so a bad key must be accepted here and reported on use.
        SetKey(c.key, c.iv);
        EXPECT_THAT([&] { Decrypt(c.input); }, ThrowsMessage<std::invalid_argument>(HasSubstr(c.message)));
    }
}

}  // namespace
