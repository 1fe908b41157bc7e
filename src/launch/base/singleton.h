// The base of a plain object that is created on first use. Main thread only.
#pragma once

#include <memory>

namespace Patch {

template <typename T>
class Singleton {
public:
    /// Null only when called from inside `T`'s own constructor.
    static T* Instance() {
        CreateInstance();
        return sInstance.get();
    }

    static void CreateInstance() {
        if (IsCreate) return;
        IsCreate = true;
        sInstance = std::make_unique<T>();
    }

    static void ReleaseInstance() {
        sInstance.reset();
        IsCreate = false;
    }

private:
    static inline std::unique_ptr<T> sInstance;
    static inline bool IsCreate = false;
};

}  // namespace Patch
