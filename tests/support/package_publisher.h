// Publishes real, signed packages, with a key of its own.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "pack/publish.h"
#include "platform/packages/file_names.h"
#include "support/temp_dir.h"

namespace Testing {

class PackagePublisher {
public:
    /// Content by path. "tags.json" gives the tags, as in any source folder.
    using Files = std::map<std::string, std::string>;

    /// For `Settings::packageKey`.
    std::string PublicPem() const { return key.PublicPem(); }

    /// `target` is a server's folder, or the application's "packages" folder. Unlike the tool, it replaces a
    /// version that is there already, as a careless or hostile server might.
    Platform::Manifest Publish(const std::filesystem::path& target, const std::string& package,
                               const std::string& version, const Files& files) const {
        const TempDir source;
        for (const auto& [path, content] : files) WriteFile(source / path, content);
        std::filesystem::remove(target / Platform::ManifestFileName(package, version));
        return Pack::Publish(key, package, version, source.Path(), target);
    }

    Platform::PrivateKey key = Platform::PrivateKey::Generate();
};

}  // namespace Testing
