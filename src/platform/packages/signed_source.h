// What the sources of published packages share: the way from a version file to a manifest that can be
// trusted. No published manifest is parsed anywhere else.
#pragma once

#include "platform/packages/keys.h"
#include "platform/packages/package_source.h"

namespace Platform {

class SignedSource : public PackageSource {
public:
    std::string ReadVersion(const SourceRequest& request) override;
    std::shared_ptr<const Manifest> ReadManifest(const std::string& version,
                                                 const SourceRequest& request) override;

protected:
    SignedSource(std::string package, PublicKey key) : m_package(std::move(package)), m_key(std::move(key)) {}

    /// A file of the published folder. Throws when it is longer than `maxSize`.
    virtual Bytes ReadFile(const std::string& name, std::size_t maxSize, const SourceRequest& request) = 0;
    /// The published signature of that version's manifest.
    Bytes ReadSignature(const std::string& version, const SourceRequest& request);
    /// The manifest that `content` holds. Throws `PackageError` unless `signature` fits it for the
    /// application's key, and it names this package and `version`.
    std::shared_ptr<const Manifest> Trust(const std::string& version, ByteView content,
                                          ByteView signature) const;

    const std::string& PackageName() const { return m_package; }
    const PublicKey& Key() const { return m_key; }

private:
    std::string m_package;
    PublicKey m_key;
};

}  // namespace Platform
