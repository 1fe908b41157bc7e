/*
 * Turns manifest bytes into a checked list of assets, writes such a list back, and finds an asset
 * by a loosely given name. Parse deals with the JSON alone and hands its values to the
 * constructor, where the rules on names, paths, digests and sizes are applied, so a manifest built
 * in code obeys them too. The constructor then fills m_byName, from which Locate draws its
 * candidates before Closeness ranks them.
 */
#include "platform/packages/manifest.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/core/digest.h"
#include "platform/core/json.h"
#include "platform/core/text.h"
#include "platform/packages/file_names.h"

namespace Platform {
namespace {

constexpr std::int32_t formatVersion = 1;
// Low enough that the sizes of a whole manifest cannot overflow when they are added up.
constexpr std::uint64_t maxAssetSize = std::uint64_t{1} << 40;

bool IsPlainPath(std::string_view path) {
    // The parameter is unsigned so that the bytes of UTF-8 letters, negative in a signed char, do
    // not pass for control characters.
    const auto isOdd = [](unsigned char c) { return c < ' ' || c == '\\'; };
    // An empty part comes from a leading, trailing or doubled slash, so "/a" and "a//b" are
    // refused along with "a/../b".
    const auto isStep = [](std::string_view part) { return part.empty() || part == "." || part == ".."; };
    return std::ranges::none_of(path, isOdd) && std::ranges::none_of(Split(path, '/'), isStep);
}

void CheckAssets(const std::vector<AssetInfo>& assets) {
    std::unordered_set<std::string_view> paths;
    std::unordered_map<std::string_view, std::uint64_t> sizes;
    for (const AssetInfo& asset : assets) {
        const auto refuse = [&](std::string_view reason) {
            throw PackageError(fmt::format("the asset {} {}", DumpJson(asset.path), reason));
        };
        if (!IsPlainPath(asset.path)) refuse("has no plain relative path");
        if (!paths.insert(asset.path).second) refuse("is listed twice");
        if (!IsContentFileName(asset.sha256)) refuse("has no SHA-256 digest");
        if (asset.size > maxAssetSize) refuse("has an impossible size");
        // Two paths may share a digest, but not with different sizes. For sizes 10 and then 12,
        // emplace keeps the 10, which differs from 12, and the second asset is refused.
        if (sizes.emplace(asset.sha256, asset.size).first->second != asset.size) {
            refuse("has the digest of an asset of another size");
        }
    }
}

template <typename T>
T Required(const Json& object, std::string_view name) {
    std::optional<T> value;
    ReadField(object, name, value);
    if (!value) throw JsonError(fmt::format("\"{}\" is missing", name));
    return std::move(*value);
}

const char* TypeText(AssetType type) {
    return type == AssetType::Template ? "template" : "bytes";
}

AssetInfo ReadAsset(const Json& entry) {
    AssetInfo asset;
    asset.path = Required<std::string>(entry, "path");
    const auto type = Required<std::string>(entry, "type");
    // Whatever is not "template" becomes Text for the moment. The check below then lets "bytes"
    // and "text" through, while "image" matches neither and throws.
    asset.type = type == TypeText(AssetType::Template) ? AssetType::Template : AssetType::Text;
    // Manifests written before plain bytes were called so say "text"; they are cached and built in for good.
    if (type != TypeText(asset.type) && type != "text") {
        throw JsonError(R"("type": expected "bytes" or "template")");
    }
    ReadField(entry, "tags", asset.tags);
    // A negative size wraps round to a huge one: -1 becomes 2^64 - 1, which CheckAssets refuses as
    // above maxAssetSize.
    asset.size = static_cast<std::uint64_t>(Required<std::int64_t>(entry, "size"));
    asset.sha256 = Required<std::string>(entry, "sha256");
    return asset;
}

std::string_view FileName(std::string_view path) {
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

// Lower is closer; nothing when `location` is no name for `path`.
std::optional<int> Closeness(std::string_view path, std::string_view location) {
    const std::string_view name = FileNameWithoutExtension(path);
    if (location == path) return 0;
    // Cuts the extension off the path. For "ui/menu.txt" that is 11 - 8 + 4 = 7 characters,
    // "ui/menu", which ranks 1; "menu" ranks 2 and "Menu" 3. "UI/menu" fits nothing, as letter
    // case is ignored only in a bare name.
    if (location == path.substr(0, path.size() - FileName(path).size() + name.size())) return 1;
    if (location == name) return 2;
    if (ToLower(location) == ToLower(name)) return 3;
    return std::nullopt;
}

}  // namespace

bool AssetInfo::HasTag(std::string_view tag) const {
    return std::ranges::find(tags, tag) != tags.end();
}

bool AssetInfo::Matches(ByteView content) const {
    return content.size() == size && Sha256Hex(content) == sha256;
}

Manifest::Manifest(std::string package, std::string version, std::vector<AssetInfo> assets)
    : m_package(std::move(package)), m_version(std::move(version)), m_assets(std::move(assets)) {
    CheckPlainName("package name", m_package);
    CheckPlainName("version", m_version);
    CheckAssets(m_assets);
    for (std::size_t i = 0; i < m_assets.size(); ++i) {
        m_byName[ToLower(FileNameWithoutExtension(m_assets[i].path))].push_back(i);
    }
}

Manifest Manifest::Parse(ByteView bytes) {
    try {
        const Json document = ParseJson(AsText(bytes));
        if (Required<std::int32_t>(document, "format") != formatVersion) {
            throw JsonError("its format is not one that this launcher knows");
        }
        const Json* const entries = FindField(document, "assets");
        if (!entries || !entries->is_array()) throw JsonError("\"assets\": expected a list");
        std::vector<AssetInfo> assets;
        for (const Json& entry : *entries) assets.push_back(ReadAsset(entry));
        return {Required<std::string>(document, "package"), Required<std::string>(document, "version"),
                std::move(assets)};
    } catch (const JsonError& error) {
        // Only JSON errors are reworded; a PackageError from the constructor passes through as it
        // is.
        throw PackageError(fmt::format("the manifest cannot be read: {}", error.what()));
    }
}

// One asset a line, so that two versions can be compared with a diff.
std::string Manifest::Serialize() const {
    std::string text = fmt::format(R"({{"format":{},"package":"{}","version":"{}","assets":[)", formatVersion,
                                   m_package, m_version);
    for (const AssetInfo& asset : m_assets) {
        text += &asset == m_assets.data() ? "\n" : ",\n";
        text += DumpJson({{"path", asset.path},
                          {"type", TypeText(asset.type)},
                          {"tags", asset.tags},
                          {"size", asset.size},
                          {"sha256", asset.sha256}});
    }
    return text + "\n]}\n";
}

const AssetInfo& Manifest::Locate(std::string_view location, AssetType preferredType) const {
    std::vector<std::pair<std::pair<bool, int>, const AssetInfo*>> fits;
    // A dot in the location may begin an extension, or belong to the name.
    const std::unordered_set names{ToLower(FileName(location)), ToLower(FileNameWithoutExtension(location))};
    for (const std::string& name : names) {
        const auto named = m_byName.find(name);
        if (named == m_byName.end()) continue;
        for (const std::size_t position : named->second) {
            const AssetInfo& asset = m_assets[position];
            const auto closeness = Closeness(asset.path, location);
            // False sorts before true, so the preferred type outweighs closeness. With templates
            // preferred, "menu" gives the template "ui/menu.html" the key (false, 2) and the plain
            // "menu.txt" the key (true, 1), and the template wins.
            if (closeness) fits.push_back({{asset.type != preferredType, *closeness}, &asset});
        }
    }
    std::ranges::sort(fits);
    if (fits.empty()) throw PackageError(fmt::format("{} has no asset \"{}\"", m_package, location));
    // Only the keys are compared, since the pointers, which sort last, always differ.
    if (fits.size() > 1 && fits[0].first == fits[1].first) {
        throw PackageError(fmt::format("\"{}\" could be {} or {}; use a full path", location,
                                       fits[0].second->path, fits[1].second->path));
    }
    return *fits[0].second;
}

}  // namespace Platform
