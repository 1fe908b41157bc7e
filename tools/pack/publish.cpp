#include "pack/publish.h"

#include <fmt/core.h>

#include "platform/core/digest.h"
#include "platform/core/file.h"
#include "platform/packages/content_folder.h"
#include "platform/packages/file_names.h"
#include "platform/packages/source_folder.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace Pack {
namespace {

void CopyContent(const AssetInfo& asset, const fs::path& source, const fs::path& target) {
    if (IsWholeContentFile(target / asset.sha256)) return;
    File original(source / asset.path, File::Mode::Read);
    AtomicFile copy(target / asset.sha256);
    Digest digest(Digest::Algorithm::Sha256);
    Bytes buffer(65536);
    while (const std::size_t count = original.Read(buffer)) {
        copy.Write({buffer.data(), count});
        digest.Add({buffer.data(), count});
    }
    if (digest.Finish() != asset.sha256)
        throw PackageError(asset.path + " changed while it was being packed");
    copy.Commit();
}

// A signed manifest that every launcher refuses would stop all updates, so read it as a launcher will.
void CheckReadable(const Manifest& manifest, ByteView serialized) {
    if (serialized.size() > Manifest::maxFileSize) {
        throw PackageError(
            fmt::format("the manifest is over {} bytes; split the package", Manifest::maxFileSize));
    }
    if (Manifest::Parse(serialized).Assets() != manifest.Assets())
        throw PackageError("a file's name is not UTF-8");
}

// Launchers keep a manifest for good, so players who have the published one would never see the new one.
void CheckUnpublished(const fs::path& manifestFile, std::string_view serialized) {
    if (!fs::exists(manifestFile) || ReadFileText(manifestFile) == serialized) return;
    throw PackageError(manifestFile.string() +
                       " exists with other content, and launchers keep it for good; choose a new version");
}

}  // namespace

void GenerateKeys(const fs::path& folder) {
    const fs::path privateFile = folder / "private.pem";
    if (fs::exists(privateFile)) {
        throw PackageError(privateFile.string() +
                           " exists; installed applications may depend on it, so it stays");
    }
    fs::create_directories(folder);
    const PrivateKey key = PrivateKey::Generate();
    // The private key last, so that an interrupted run can be repeated.
    WriteFileAtomically(folder / "public.pem", AsBytes(key.PublicPem()));
    WriteFileAtomically(privateFile, AsBytes(key.PrivatePem()), File::Access::OwnerOnly);
}

Manifest Publish(const PrivateKey& key, const std::string& package, const std::string& version,
                 const fs::path& source, const fs::path& target) {
    const std::string manifestName = ManifestFileName(package, version);
    Manifest manifest(package, version, DescribeSourceFolder(source));
    const std::string serialized = manifest.Serialize();
    CheckReadable(manifest, AsBytes(serialized));

    CheckUnpublished(target / manifestName, serialized);

    fs::create_directories(target);
    for (const AssetInfo& asset : manifest.Assets()) CopyContent(asset, source, target);
    WriteFileAtomically(target / manifestName, AsBytes(serialized));
    WriteFileAtomically(target / SignatureFileName(package, version), key.Sign(AsBytes(serialized)));
    WriteFileAtomically(target / VersionFileName(package), AsBytes(version));
    return manifest;
}

}  // namespace Pack
