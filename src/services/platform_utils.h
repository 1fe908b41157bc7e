// The platform and application codes that the game code uses. Main thread only.
#pragma once

#include <cstdint>

/// Signed requests number the platforms differently; see `PatchUtil::GetPlatform`.
enum class PlatForm : std::int32_t {
    PLATFORM_NONE = 0,
    PLATFORM_PC = 1,
    PLATFORM_ANDROID = 2,
    PLATFORM_IOS = 3,
    PLATFORM_WEB = 4,
    PLATFORM_COUNT = 5,
};

enum class AppId : std::int32_t { APP_ID_NONE = 0, APP_ID_NORMAL = 1, APP_ID_COUNT = 2 };

namespace PlatformUtils {

/// A `PlatForm`.
int GetPlatform();
/// An `AppId`.
int GetAppId();

}  // namespace PlatformUtils
