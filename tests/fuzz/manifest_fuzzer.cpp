/*
 * Parses any input as a manifest and, if it is accepted, checks that it survives a round trip and
 * that its names and paths are fit for use on disk.
 */
#include <filesystem>
#include <optional>

#include "fuzz/fuzzer.h"
#include "platform/packages/file_names.h"
#include "platform/packages/manifest.h"

using namespace Platform;

void Fuzz(ByteView input) {
    std::optional<Manifest> manifest;
    try {
        manifest = Manifest::Parse(input);
    } catch (const PackageError&) {
        return;
    }
    const Manifest again = Manifest::Parse(AsBytes(manifest->Serialize()));
    Check(again.Package() == manifest->Package() && again.Version() == manifest->Version() &&
              again.Assets() == manifest->Assets(),
          "a manifest survives being written and read");
    Check(!std::filesystem::path(ManifestFileName(again.Package(), again.Version())).has_parent_path(),
          "its file name names no folder");

    for (const AssetInfo& asset : again.Assets()) {
        const std::filesystem::path path = asset.path;
        // A normalised relative path has any ".." at its front, so looking at the first part is
        // enough.
        Check(path.is_relative() && path == path.lexically_normal() && *path.begin() != "..",
              "an asset's path stays inside");
        Check(IsContentFileName(asset.sha256), "a digest is a plain file name");
        // Compares addresses, so a second asset with the same path and type would be noticed.
        Check(&again.Locate(asset.path, asset.type) == &asset, "an asset is found by its path");
    }
}
