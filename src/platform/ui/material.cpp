/*
 * Numbers property names from 0 in the order they are first asked for.
 */
#include "platform/ui/material.h"

#include <string>

namespace Platform {

int Material::PropertyToId(std::string_view name) {
    static std::map<std::string, int> ids;
    return ids.emplace(name, static_cast<int>(ids.size())).first->second;
}

}  // namespace Platform
