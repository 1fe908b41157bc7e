// The desktop's stand-ins for a phone's services; docs/services.md describes them. Main thread only.
#pragma once

namespace Platform {

/// Hands a backend for every interface of platform/device to `GetServices()`. Call it once the engine
/// exists and before the first scene is loaded. It writes nothing yet.
///
/// Ids, keys and outcomes come from the settings' section "services", which may be empty. A wrong value
/// throws, with one line that names it.
void ProvideDesktopServices();

}  // namespace Platform
