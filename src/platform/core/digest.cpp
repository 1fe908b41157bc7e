/*
 * Streams bytes through an OpenSSL context and turns the final value into hexadecimal text, with
 * `Check` making a failed OpenSSL step an exception.
 */
#include "platform/core/digest.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "platform/core/file.h"
#include "platform/core/text.h"

namespace Platform {
namespace {

void Check(bool succeeded) {
    if (!succeeded) throw std::runtime_error("the digest could not be computed");
}

}  // namespace

Digest::Digest(Algorithm algorithm) : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    const EVP_MD* const method = algorithm == Algorithm::Md5 ? EVP_md5() : EVP_sha256();
    // The null test comes first, so a failed allocation throws before OpenSSL is given the
    // context.
    Check(m_context && EVP_DigestInit_ex(m_context.get(), method, nullptr) == 1);
}

Digest& Digest::Add(ByteView bytes) {
    Check(EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size()) == 1);
    return *this;
}

// Boundaries leave no trace: a file holding "ab" and then one holding "c" give the digest of
// "abc".
Digest& Digest::AddFile(const std::filesystem::path& path) {
    File file(path, File::Mode::Read);
    std::array<std::uint8_t, 65536> buffer;
    while (const std::size_t count = file.Read(buffer)) Add({buffer.data(), count});
    return *this;
}

std::string Digest::Finish() {
    // Room for OpenSSL's longest digest; `size` then cuts it to the 16 bytes of MD5 or the 32 of
    // SHA-256.
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned size = 0;
    Check(EVP_DigestFinal_ex(m_context.get(), digest.data(), &size) == 1);
    return ToHex({digest.data(), size});
}

std::string Md5Hex(ByteView bytes) {
    return Digest(Digest::Algorithm::Md5).Add(bytes).Finish();
}

std::string Sha256Hex(ByteView bytes) {
    return Digest(Digest::Algorithm::Sha256).Add(bytes).Finish();
}

}  // namespace Platform
