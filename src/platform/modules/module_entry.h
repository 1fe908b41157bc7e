// What a game module must define.
#pragma once

/// Registers the module's component types. It runs on the main thread each time the module is loaded, which
/// after a failed hand-over is more than once. An exception fails the load.
///
///     void OrviModuleEntry() { Platform::RegisterComponent<GameClient>("GameClient"); }
extern "C" [[gnu::visibility("default")]] void OrviModuleEntry();
