// A package that stays on a web server: each load fetches its file, and nothing is kept.
#pragma once

#include <fmt/core.h>

#include "platform/packages/remote_file.h"
#include "platform/packages/signed_source.h"

namespace Platform {

class WebSource final : public SignedSource {
public:
    /// `http` outlives it.
    WebSource(std::string package, PublicKey key, const std::string& folderUrl, HttpClient& http)
        : SignedSource(std::move(package), std::move(key)),
          m_prefix(folderUrl.ends_with('/') ? folderUrl : folderUrl + '/'),
          m_http(http) {}

    std::shared_ptr<const Manifest> Open(const std::stop_token& /*stop*/) override { return nullptr; }

    Bytes ReadContent(const AssetInfo& asset, const SourceRequest& request) override {
        Bytes content = ReadFile(asset.sha256, asset.size, request);
        if (!asset.Matches(content)) throw PackageError(fmt::format("{} arrived damaged", asset.path));
        return content;
    }

private:
    Bytes ReadFile(const std::string& name, std::size_t maxSize, const SourceRequest& request) override {
        return ReadRemoteFile(m_http, name, {m_prefix + name}, maxSize, request);
    }

    std::string m_prefix;
    HttpClient& m_http;
};

}  // namespace Platform
