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
    /// The bytes that `signature` is thought to be for. They are checked afterwards.
    virtual Bytes ReadManifestFile(const std::string& name, ByteView signature, const SourceRequest& request);

    const PublicKey& Key() const { return m_key; }

private:
    std::string m_package;
    PublicKey m_key;
};

}  // namespace Platform
