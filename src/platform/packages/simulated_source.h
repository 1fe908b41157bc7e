// A package that has not been packed: its source folder, read again at each manifest update.
#pragma once

#include <fmt/core.h>

#include "platform/core/file.h"
#include "platform/packages/package_source.h"
#include "platform/packages/source_folder.h"

namespace Platform {

// Serves a source folder through the same calls as a published package, under one fixed version.
// `Open` and `ReadManifest` both describe the folder afresh, while `ReadContent` reads the file
// from disk at each call and compares it with the manifest entry it is given. A file edited after
// its manifest was made therefore fails to load until a new manifest is read.
class SimulatedSource final : public PackageSource {
public:
    SimulatedSource(std::string package, std::filesystem::path folder)
        : m_package(std::move(package)), m_folder(std::move(folder)) {}

    std::shared_ptr<const Manifest> Open(const std::stop_token& /*stop*/) override {
        // `ReadManifest` does not look at its request, so a default one will do.
        return ReadManifest(onlyVersion, {});
    }

    std::string ReadVersion(const SourceRequest& /*request*/) override { return onlyVersion; }

    std::shared_ptr<const Manifest> ReadManifest(const std::string& version,
                                                 const SourceRequest& /*request*/) override {
        if (version != onlyVersion) throw PackageError("a simulated package has only its own version");
        return std::make_shared<const Manifest>(m_package, version, DescribeSourceFolder(m_folder));
    }

    Bytes ReadContent(const AssetInfo& asset, const SourceRequest& /*request*/) override {
        Bytes content = ReadFileBytes(m_folder / asset.path);
        // The manifest is a snapshot but the folder is live, so the bytes just read may belong to
        // a later edit than the entry describes.
        if (!asset.Matches(content)) {
            throw PackageError(fmt::format("{} has changed; update the manifest", asset.path));
        }
        return content;
    }

private:
    static constexpr const char* onlyVersion = "simulated";

    std::string m_package;
    std::filesystem::path m_folder;
};

}  // namespace Platform
