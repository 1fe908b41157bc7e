/*
 * Both look-ups treat a null pointer and a JSON null alike, as an absent table.
 */
#include "launch/base/platform_info_utils.h"

#include "platform/core/json.h"

using namespace Platform;

namespace Patch::PlatformInfoUtils {

std::optional<std::string> GetVersion(const Json* table) {
    std::optional<std::string> version;
    if (table && !table->is_null()) ReadField(*table, "version", version);
    return version;
}

const Json* GetResUrlList(const Json* table) {
    const Json* const list = table && !table->is_null() ? FindField(*table, "resources_url") : nullptr;
    // Only a value that is present is checked, so an absent list gives null while, say, a string
    // throws.
    if (list && !list->is_array()) throw JsonError("\"resources_url\": expected a list");
    return list;
}

}  // namespace Patch::PlatformInfoUtils
