// A package as it was shipped with the application.
#pragma once

#include "platform/packages/content_folder.h"
#include "platform/packages/package_parameters.h"
#include "platform/packages/signed_source.h"

namespace Platform {

class BuiltInSource final : public SignedSource {
public:
    /// `folder` holds all the packages; any of its content files may serve any of them.
    BuiltInSource(std::string package, PublicKey key, std::filesystem::path folder, VerifyLevel level)
        : SignedSource(std::move(package), std::move(key)), m_files(std::move(folder)), m_level(level) {}

    /// Throws when there is no good manifest; the content files are on record even then.
    std::shared_ptr<const Manifest> Open(const std::stop_token& stop) override;
    Bytes ReadContent(const AssetInfo& asset, const SourceRequest& request) override;

    ContentFolder& Files() { return m_files; }

private:
    Bytes ReadFile(const std::string& name, std::size_t maxSize, const SourceRequest& request) override;

    ContentFolder m_files;
    VerifyLevel m_level;
};

}  // namespace Platform
