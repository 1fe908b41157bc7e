/*
 * Reads a package from the files shipped with the application: the folder's content files go on
 * record, the manifest is read, and the files it lists are hashed unless the level is Low.
 */
#include "platform/packages/built_in_source.h"

#include <fmt/core.h>

namespace Platform {

std::shared_ptr<const Manifest> BuiltInSource::Open(const std::stop_token& stop) {
    m_files.Scan();
    auto manifest = ReadManifest(ReadVersion({}), {});
    if (m_level != VerifyLevel::Low) {
        std::vector<std::string> names;
        for (const AssetInfo& asset : manifest->Assets()) names.push_back(asset.sha256);
        // What Verify returns is dropped, because a damaged file does not fail the opening; it is
        // only forgotten, and Has then denies it.
        m_files.Verify(names, stop);
    }
    return manifest;
}

Bytes BuiltInSource::ReadContent(const AssetInfo& asset, const SourceRequest& /*request*/) {
    auto content = m_files.Read(asset);
    if (!content) throw PackageError(fmt::format("{} is not among the application's files", asset.path));
    return std::move(*content);
}

Bytes BuiltInSource::ReadFile(const std::string& name, std::size_t maxSize,
                              const SourceRequest& /*request*/) {
    return ReadCappedFile(m_files.Path() / name, maxSize);
}

}  // namespace Platform
