#include "platform/core/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace Platform {
namespace {

// OpenSSL counts in `int`, so it gets the data in pieces. A multiple of both 3 and 4 ends on a whole group.
constexpr std::size_t pieceSize = 12 * 4096;

bool IsBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

void Transcode(int (*code)(unsigned char*, const unsigned char*, int), ByteView in, std::uint8_t* out) {
    for (std::size_t at = 0; at < in.size(); at += pieceSize) {
        out += code(out, &in[at], static_cast<int>(std::min(pieceSize, in.size() - at)));
    }
}

}  // namespace

std::string ToBase64(ByteView bytes) {
    std::string text((bytes.size() + 2) / 3 * 4, '\0');  // OpenSSL's closing NUL lands on the string's own
    Transcode(EVP_EncodeBlock, bytes, reinterpret_cast<std::uint8_t*>(text.data()));
    return text;
}

std::optional<Bytes> FromBase64(std::string_view text) {
    std::string digits(text);
    std::erase_if(digits, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    // OpenSSL would accept padding anywhere, and decodes it as zero bytes.
    const int padding = digits.ends_with("==") ? 2 : digits.ends_with('=') ? 1 : 0;
    if (digits.size() % 4 != 0 || !std::all_of(digits.begin(), digits.end() - padding, IsBase64Digit)) {
        return std::nullopt;
    }
    Bytes bytes(digits.size() / 4 * 3);
    Transcode(EVP_DecodeBlock, AsBytes(digits), bytes.data());
    bytes.resize(bytes.size() - padding);
    return bytes;
}

}  // namespace Platform
