// The components that are made on demand and then last for the rest of the run. Main thread only.
#pragma once

#include <string>
#include <utility>

#include "platform/engine/scene.h"

namespace Patch {

/// The scene's first `T`; without one, a new one on an object of that name that survives scene loads.
template <typename T>
Platform::Handle<T> FindOrCreatePersistent(std::string objectName) {
    Platform::Scene& scene = Platform::GetScene();
    if (const auto found = scene.FindAll<T>(); !found.empty()) return found.front();
    Platform::SceneObject& object = scene.Create(std::move(objectName));
    object.KeepAcrossScenes();
    return &object.AddComponent<T>();
}

}  // namespace Patch
