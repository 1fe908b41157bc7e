// Named callbacks through which the launcher and the game code call each other without knowing each
// other's types. Main thread only.
//
// There is a separate table for each number of arguments, and for actions and functions. A key that its
// table lacks is never an error; an exception from a callback reaches whoever executes it.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/vector.h"

namespace Platform {
class Picture;
}

class CallbackManager {
public:
    using Value = const std::any&;
    using Action = std::function<void()>;
    using Action1 = std::function<void(Value)>;
    using Action2 = std::function<void(Value, Value)>;
    using Action3 = std::function<void(Value, Value, Value)>;
    using Function = std::function<std::any()>;
    using Function1 = std::function<std::any(Value)>;
    using Function2 = std::function<std::any(Value, Value)>;
    using Function3 = std::function<std::any(Value, Value, Value)>;

    CallbackManager() = delete;

    static void SetCallback(const std::string& key, Action action);
    static void SetCallback(const std::string& key, Action1 action);
    static void SetCallback(const std::string& key, Action2 action);
    static void SetCallback(const std::string& key, Action3 action);
    static Action GetCallback(const std::string& key);
    static Action1 GetCallback1(const std::string& key);
    static Action2 GetCallback2(const std::string& key);
    static Action3 GetCallback3(const std::string& key);
    static void ExecCallback(const std::string& key);
    static void ExecCallback(const std::string& key, Value a);
    static void ExecCallback(const std::string& key, Value a, Value b);
    static void ExecCallback(const std::string& key, Value a, Value b, Value c);
    /// From all four action tables. A callback may remove its own key while it runs.
    static void RemoveCallback(const std::string& key);

    static void SetRetCallback(const std::string& key, Function function);
    static void SetRetCallback(const std::string& key, Function1 function);
    static void SetRetCallback(const std::string& key, Function2 function);
    static void SetRetCallback(const std::string& key, Function3 function);
    static Function GetRetCallback(const std::string& key);
    static Function1 GetRetCallback1(const std::string& key);
    static Function2 GetRetCallback2(const std::string& key);
    static Function3 GetRetCallback3(const std::string& key);
    static std::any ExecRetCallback(const std::string& key);
    static std::any ExecRetCallback(const std::string& key, Value a);
    static std::any ExecRetCallback(const std::string& key, Value a, Value b);
    static std::any ExecRetCallback(const std::string& key, Value a, Value b, Value c);
    /// From all four function tables.
    static void RemoveRetCallback(const std::string& key);

    // Slots that only the game code fills and calls.
    static inline std::function<std::int32_t(const std::string&)> AddUITemplatesReferenceCountCallback;
    static inline std::function<bool(const std::string&)> ReduceUITemplatesReferenceCountCallback;
    static inline std::function<std::shared_ptr<const Platform::Picture>(const std::string&)>
        GetSpriteCallback;
    static inline std::function<void(std::int32_t)> ShowHelpUICallback;
    static inline std::function<Platform::Vector3(Platform::Vector3)> BackCameraWorldToScreenPointCallback;
    static inline std::function<void(std::int32_t)> PlaySoundCallback;
    static inline std::function<std::string(const std::string&)> ChatTextPicCallBack;
};
