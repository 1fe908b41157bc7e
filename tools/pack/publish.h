// Writing keys and packages. Failures throw, with a message for the person who runs the tool.
#pragma once

#include <filesystem>
#include <string>

#include "platform/packages/keys.h"
#include "platform/packages/manifest.h"

namespace Pack {

/// Writes "private.pem", which only its owner can read, and "public.pem". Refuses to replace a private key.
void GenerateKeys(const std::filesystem::path& folder);

/// Adds one version of a package to `target`, which a server may be serving meanwhile: the content files
/// first, then the manifest and its signature, and last the version file that makes them current. Refuses
/// to replace a manifest of that version with another; the same one again is made current.
Platform::Manifest Publish(const Platform::PrivateKey& key, const std::string& package,
                           const std::string& version, const std::filesystem::path& source,
                           const std::filesystem::path& target);

}  // namespace Pack
