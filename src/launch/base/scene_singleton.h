// The base of a component that the scene holds exactly once. Main thread only.
#pragma once

#include "platform/engine/only_component.h"

namespace Patch {

template <typename T>
class SceneSingleton : public Platform::Component {
public:
    /// Never creates one: with none or several in the scene, it logs and gives nothing.
    static Platform::Handle<T> Instance() {
        if (!_instance) _instance = Platform::FindOnlyComponent<T>();
        return _instance;
    }

private:
    static inline Platform::Handle<T> _instance;
};

}  // namespace Patch
