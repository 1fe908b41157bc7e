#include "extend/cipher.h"

#include <fmt/core.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/core/base64.h"
#include "platform/core/unicode.h"

using namespace Platform;

namespace GlobalUtils {
namespace {

constexpr std::size_t blockSize = 16;
constexpr char16_t keyScramble{ORVI_KEY_SCRAMBLE};

enum class Direction { Decrypt = 0, Encrypt = 1 };

std::string sKEY;
std::string sIV;

std::string DecryptKey(std::string_view key) {
    std::u16string units = ToUtf16(key);
    std::ranges::reverse(units);
    for (char16_t& unit : units) unit += keyScramble;
    return FromUtf16(units);
}

const EVP_CIPHER* CipherForKey() {
    if (sKEY.size() == 16) return EVP_aes_128_cbc();
    if (sKEY.size() == 24) return EVP_aes_192_cbc();
    if (sKEY.size() == 32) return EVP_aes_256_cbc();
    if (sKEY.empty())
        throw std::invalid_argument("no cipher key is set: call SetKey or LoadEncryptKey first");
    throw std::invalid_argument(fmt::format("the cipher key has {} bytes, not 16, 24 or 32", sKEY.size()));
}

Bytes DecodeIv() {
    auto iv = FromBase64(sIV);
    if (!iv || iv->size() != blockSize)
        throw std::invalid_argument("the cipher IV is not 16 bytes in Base64");
    return std::move(*iv);
}

void Check(bool succeeded) {
    if (!succeeded) throw std::runtime_error("the cipher failed");
}

/// Fills the last block with zero bytes.
Bytes Transform(Direction direction, ByteView input) {
    const EVP_CIPHER* const cipher = CipherForKey();
    const Bytes iv = DecodeIv();
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  &EVP_CIPHER_CTX_free);
    Check(context && EVP_CipherInit_ex(context.get(), cipher, nullptr, AsBytes(sKEY).data(), iv.data(),
                                       static_cast<int>(direction)) == 1);
    EVP_CIPHER_CTX_set_padding(context.get(), 0);

    Bytes data((input.size() + blockSize - 1) / blockSize * blockSize);
    std::ranges::copy(input, data.begin());
    constexpr std::size_t pieceSize = 4096 * blockSize;  // OpenSSL counts in `int`
    for (std::size_t at = 0; at < data.size(); at += pieceSize) {
        const int size = static_cast<int>(std::min(pieceSize, data.size() - at));
        int written = 0;
        Check(EVP_CipherUpdate(context.get(), &data[at], &written, &data[at], size) == 1 && written == size);
    }
    return data;
}

}  // namespace

void SetKey(std::string key, std::string iv) {
    sKEY = std::move(key);
    sIV = std::move(iv);
}

void LoadEncryptKey(std::string_view key, std::string iv) {
    SetKey(DecryptKey(key), std::move(iv));
}

std::string Encrypt(std::string_view rawString) {
    return ToBase64(Transform(Direction::Encrypt, AsBytes(rawString)));
}

std::optional<Bytes> Encrypt(std::optional<ByteView> ms) {
    if (!ms) return std::nullopt;
    return Transform(Direction::Encrypt, *ms);
}

std::string Decrypt(std::string_view encString) {
    const auto data = FromBase64(encString);
    if (!data) throw std::invalid_argument("the encrypted text is not Base64");
    std::string text = ReadAsUtf8(Decrypt(*data));
    text.erase(text.find_last_not_of('\0') + 1);
    return text;
}

Bytes Decrypt(ByteView data) {
    if (data.size() % blockSize != 0) {
        throw std::invalid_argument(
            fmt::format("{} encrypted bytes are not whole blocks of 16", data.size()));
    }
    return Transform(Direction::Decrypt, data);
}

}  // namespace GlobalUtils
