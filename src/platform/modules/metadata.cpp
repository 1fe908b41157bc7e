#include "platform/modules/metadata.h"

#include <algorithm>
#include <array>

#include "platform/core/json.h"

namespace Platform {
namespace {

struct Library {
    std::string_view name;
    std::int32_t interfaceVersion;
};

// Raise a library's number with any change to its headers that modules built before it cannot survive.
constexpr std::array<Library, 7> libraries{{
    {"platform", 1},
    {"extend", 1},
    {"htmlrich", 1},
    {"network", 1},
    {"launch", 1},
    {"services", 1},
    {"launch_ui", 1},
}};

constexpr std::size_t knownMembers = 2;

}  // namespace

MetadataResult LoadMetadata(ByteView record, MetadataMode mode) {
    std::optional<std::string> name;
    std::optional<std::int32_t> version;
    try {
        const Json document = ParseJson(AsText(record));
        ReadField(document, "library", name);
        ReadField(document, "interfaceVersion", version);
        if (mode == MetadataMode::Exact && document.size() > knownMembers) return MetadataResult::BadRecord;
    } catch (const JsonError&) {
        return MetadataResult::BadRecord;
    }
    if (!name || !version) return MetadataResult::BadRecord;

    const auto* const library = std::ranges::find(libraries, *name, &Library::name);
    if (library == libraries.end()) return MetadataResult::UnknownLibrary;
    return library->interfaceVersion == *version ? MetadataResult::OK : MetadataResult::InterfaceMismatch;
}

std::string_view MetadataResultName(MetadataResult result) {
    constexpr std::array names{"OK", "BadRecord", "UnknownLibrary", "InterfaceMismatch"};
    return names.at(static_cast<std::size_t>(result));
}

}  // namespace Platform
