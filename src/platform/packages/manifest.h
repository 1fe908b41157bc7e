// The list of assets in one version of a package. It never changes once made, so any thread may read it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/bytes.h"

namespace Platform {

struct PackageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class AssetType {
    /// Any bytes, handed over as they are.
    Text,
    Template,
};

struct AssetInfo {
    bool HasTag(std::string_view tag) const;
    /// Whether these are the asset's bytes.
    bool Matches(ByteView content) const;

    /// Relative, with "/" between folders.
    std::string path;
    AssetType type = AssetType::Text;
    std::vector<std::string> tags;
    std::uint64_t size = 0;
    /// In lower-case hexadecimal. Also the name of the file that holds the content.
    std::string sha256;

    bool operator==(const AssetInfo&) const = default;
};

class Manifest {
public:
    static constexpr std::size_t maxFileSize = std::size_t{32} << 20;

    /// Throws `PackageError` for a name, path or digest that could steer a path or an address, and for
    /// entries that contradict each other.
    Manifest(std::string package, std::string version, std::vector<AssetInfo> assets);

    /// Safe on any bytes: gives a manifest or throws `PackageError`. Knows nothing of signatures.
    static Manifest Parse(ByteView bytes);
    std::string Serialize() const;

    const std::string& Package() const { return m_package; }
    const std::string& Version() const { return m_version; }
    const std::vector<AssetInfo>& Assets() const { return m_assets; }

    /// A location is an asset's path, or its path without extension, or its file name without extension, or
    /// that name in another letter case; the earlier form wins. Among assets that fit, those of
    /// `preferredType` come first. Throws `PackageError` when none fits, or two fit equally well.
    const AssetInfo& Locate(std::string_view location, AssetType preferredType) const;

private:
    std::string m_package;
    std::string m_version;
    std::vector<AssetInfo> m_assets;
    // Positions in `m_assets`, by lower-case file name without extension.
    std::unordered_map<std::string, std::vector<std::size_t>> m_byName;
};

}  // namespace Platform
