/*
 * Leads from a package's name to its manifest in steps that depend on each other. The version file
 * yields a version, and the version names the signature and manifest files. The bytes come from
 * `ReadFile`, which a derived class supplies, so the same checks apply wherever the files lie.
 */
#include "platform/packages/signed_source.h"

#include <fmt/core.h>

#include "platform/core/text.h"
#include "platform/packages/file_names.h"

namespace Platform {
namespace {

constexpr std::size_t maxVersionFileSize = 256;

}  // namespace

std::string SignedSource::ReadVersion(const SourceRequest& request) {
    const std::string name = VersionFileName(m_package);
    const Bytes content = ReadFile(name, maxVersionFileSize, request);
    const std::string_view version = Trim(AsText(content));
    // The version goes into the names of the signature and manifest files, so it has to pass as a
    // plain name before it is handed out.
    CheckPlainName("version in " + name, version);
    return std::string(version);
}

std::shared_ptr<const Manifest> SignedSource::ReadManifest(const std::string& version,
                                                           const SourceRequest& request) {
    // Read first, so that a signature that cannot be had ends the call before the manifest is
    // fetched.
    const Bytes signature = ReadSignature(version, request);
    return Trust(version, ReadFile(ManifestFileName(m_package, version), Manifest::maxFileSize, request),
                 signature);
}

Bytes SignedSource::ReadSignature(const std::string& version, const SourceRequest& request) {
    return ReadFile(SignatureFileName(m_package, version), PublicKey::signatureSize, request);
}

std::shared_ptr<const Manifest> SignedSource::Trust(const std::string& version, ByteView content,
                                                    ByteView signature) const {
    const std::string name = ManifestFileName(m_package, version);
    // Works on the raw bytes, ahead of the parser, so content that does not fit the key is never
    // parsed.
    if (!m_key.Verifies(content, signature)) {
        throw PackageError(fmt::format("the signature of {} does not fit this application's key", name));
    }
    auto manifest = std::make_shared<const Manifest>(Manifest::Parse(content));
    // A fitting signature shows only that the key signed these bytes. This comparison keeps a
    // genuine manifest of another package or version from passing as the one asked for.
    if (manifest->Package() != m_package || manifest->Version() != version) {
        throw PackageError(fmt::format("{} is the manifest of {} version {}", name, manifest->Package(),
                                       manifest->Version()));
    }
    return manifest;
}

}  // namespace Platform
