// The component on which long-running routines are started. Main thread only.
#pragma once

#include "platform/engine/component.h"

class AppUtils {
public:
    /// The host when nobody has named one.
    class NullHost final : public Platform::Component {};

    AppUtils() = delete;

    /// Without a living host, makes one on a new object "Main" that survives scene loads.
    static Platform::Component& GetGlobalHost();
    static void SetGlobalHost(Platform::Handle<Platform::Component> host) { _main = std::move(host); }

    /// Initialises the plug-in registry.
    static void Init();
    /// `force` has no effect.
    static void SetTargetFrameRate(int value, bool force);

private:
    static inline Platform::Handle<Platform::Component> _main;
};
