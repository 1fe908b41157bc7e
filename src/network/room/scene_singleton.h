// The base of a networking component that the game's client object carries. Main thread only.
#pragma once

#include "platform/engine/only_component.h"

namespace KCPNetwork {

template <typename T>
class SceneSingleton : public Platform::Component {
public:
    /// Absent, with a line in the log, unless the scene has exactly one. One that is not on "GameClient" is
    /// remarked on, and serves all the same.
    static Platform::Handle<T> Instance() {
        if (_instance) return _instance;
        _instance = Platform::FindOnlyComponent<T>();
        if (_instance && _instance->Owner().name != "GameClient") {
            Platform::Log::Info("{} 不在GameClient节点下", Platform::TypeName(typeid(T)));
        }
        return _instance;
    }

private:
    static inline Platform::Handle<T> _instance;
};

}  // namespace KCPNetwork
