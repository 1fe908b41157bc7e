#include "platform/engine/component_registry.h"

namespace Platform {
namespace {

// Reached through a function, because components register while statics are being initialised.
auto& Types() {
    static std::map<std::string, ComponentType, std::less<>> types;
    return types;
}

}  // namespace

void RegisterComponentType(std::string name, ComponentType type) {
    Types().insert_or_assign(std::move(name), std::move(type));
}

const ComponentType* FindComponentType(std::string_view name) {
    const auto found = Types().find(name);
    return found == Types().end() ? nullptr : &found->second;
}

}  // namespace Platform
