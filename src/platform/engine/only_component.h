// The search behind the scene singletons. Main thread only.
#pragma once

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/engine/scene.h"

namespace Platform {

/// The scene's single active `T`. With none or several, logs which and gives nothing.
template <typename T>
Handle<T> FindOnlyComponent() {
    const auto found = GetScene().FindAll<T>();
    if (found.size() == 1) return found.front();
    Log::Info("{} SceneSingleton {}", TypeName(typeid(T)), found.empty() ? "不存在" : "数量大于1");
    return nullptr;
}

}  // namespace Platform
