// The Ed25519 keys with which manifests are signed and checked. Any thread, several at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/bytes.h"

struct evp_pkey_st;

namespace Platform {

class PublicKey {
public:
    static constexpr std::size_t signatureSize = 64;

    /// Throws `PackageError` unless `pem` holds an Ed25519 public key.
    explicit PublicKey(std::string_view pem);

    bool Verifies(ByteView message, ByteView signature) const;

private:
    std::shared_ptr<evp_pkey_st> m_key;
};

class PrivateKey {
public:
    static PrivateKey Generate();
    /// Throws `PackageError` unless `pem` holds an Ed25519 private key with no pass phrase.
    explicit PrivateKey(std::string_view pem);

    Bytes Sign(ByteView message) const;

    std::string PrivatePem() const;
    std::string PublicPem() const;

private:
    explicit PrivateKey(std::shared_ptr<evp_pkey_st> key) : m_key(std::move(key)) {}

    std::shared_ptr<evp_pkey_st> m_key;
};

}  // namespace Platform
