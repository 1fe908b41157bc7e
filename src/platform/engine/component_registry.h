// The names by which templates ask for components and for their actions. Main thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/component.h"

namespace Platform {

struct ComponentType {
    std::function<std::unique_ptr<Component>()> create;
    /// Whether a component is of this type, or of one derived from it.
    std::function<bool(const Component&)> isInstance;
    std::map<std::string, std::function<void(Component&)>, std::less<>> actions;
};

/// Replaces a type of the same name.
void RegisterComponentType(std::string name, ComponentType type);
/// Null for an unknown name.
const ComponentType* FindComponentType(std::string_view name);

/// Lets templates name `T`, and bind buttons to the listed operations. The launcher's components do this
/// in their own source file, a game module in its entry function:
///
///     const bool registered = RegisterComponent<Shop>("Shop", {{"OnBuy", &Shop::OnBuy}});
template <std::derived_from<Component> T>
bool RegisterComponent(std::string name,
                       std::initializer_list<std::pair<const char*, void (T::*)()>> actions = {}) {
    ComponentType type{
        .create = [] { return std::make_unique<T>(); },
        .isInstance = [](const Component& any) { return dynamic_cast<const T*>(&any) != nullptr; }};
    for (const auto& action : actions) {
        type.actions[action.first] = [method = action.second](Component& target) {
            (dynamic_cast<T&>(target).*method)();
        };
    }
    RegisterComponentType(std::move(name), std::move(type));
    return true;
}

}  // namespace Platform
