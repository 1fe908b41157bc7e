/*
 * Wraps OpenSSL so that callers deal only in PEM text, bytes and PackageError. Keys come in
 * through ReadPem or Generate and leave as text through WritePem. Check turns a failed library
 * call into an exception, whereas a signature that does not fit is an ordinary false from
 * Verifies. Each call to sign or verify builds its own context, so threads can share a key.
 */
#include "platform/packages/keys.h"

#include <fmt/core.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "platform/packages/manifest.h"

namespace Platform {
namespace {

using Buffer = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

void Check(bool succeeded) {
    if (!succeeded) throw PackageError("the cryptography library failed");
}

std::shared_ptr<EVP_PKEY> ReadPem(std::string_view pem, decltype(&PEM_read_bio_PUBKEY) read,
                                  const char* kind) {
    // Without a callback, the library would ask for a pass phrase on the terminal.
    const auto noPassPhrase = [](char*, int, int, void*) { return -1; };
    // A string_view without data gives a null source, which ends as a null key and so in the
    // exception below. A key behind a pass phrase ends there too, as the callback supplies none.
    const Buffer source(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    std::shared_ptr<EVP_PKEY> key(source ? read(source.get(), nullptr, noPassPhrase, nullptr) : nullptr,
                                  &EVP_PKEY_free);
    ERR_clear_error();
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        throw PackageError(fmt::format("not an Ed25519 {} key in PEM form", kind));
    }
    return key;
}

template <typename Write>
std::string WritePem(Write write) {
    const Buffer target(BIO_new(BIO_s_mem()), &BIO_free);
    Check(target && write(target.get()) == 1);
    char* text = nullptr;
    const long size = BIO_get_mem_data(target.get(), &text);
    // The text belongs to target, so it is copied into the string before target is freed.
    return {text, static_cast<std::size_t>(size)};
}

}  // namespace

PublicKey::PublicKey(std::string_view pem) : m_key(ReadPem(pem, &PEM_read_bio_PUBKEY, "public")) {}

bool PublicKey::Verifies(ByteView message, ByteView signature) const {
    const Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so no digest is named here or in Sign.
    Check(context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) == 1);
    const int outcome =
        EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size());
    ERR_clear_error();  // or this thread's next TLS exchange would take the refusal for its own
    // Only 1 is a match; zero and negative outcomes both become false.
    return outcome == 1;
}

PrivateKey PrivateKey::Generate() {
    std::shared_ptr<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    Check(key != nullptr);
    return PrivateKey(std::move(key));
}

PrivateKey::PrivateKey(std::string_view pem) : m_key(ReadPem(pem, &PEM_read_bio_PrivateKey, "private")) {}

Bytes PrivateKey::Sign(ByteView message) const {
    const Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    Bytes signature(PublicKey::signatureSize);
    // Goes in as the room in the buffer and comes back as the bytes written, 64 for Ed25519.
    std::size_t size = signature.size();
    Check(context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get()) == 1 &&
          EVP_DigestSign(context.get(), signature.data(), &size, message.data(), message.size()) == 1);
    return signature;
}

std::string PrivateKey::PrivatePem() const {
    return WritePem([this](BIO* target) {
        // No cipher is named, so the text has no pass phrase and the constructor can read it back.
        return PEM_write_bio_PrivateKey(target, m_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
}

std::string PrivateKey::PublicPem() const {
    return WritePem([this](BIO* target) { return PEM_write_bio_PUBKEY(target, m_key.get()); });
}

}  // namespace Platform
