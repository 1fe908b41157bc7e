// The installed versions, for the game code. Main thread only.
#pragma once

#include <string>

namespace Patch::PatchUtil {

/// The application's version, "a.b.c".
std::string GetBigVersion();
/// The same packed, in decimal.
std::string GetBigVersionNumber();

// From the runtime version file; "0" without one. They throw when the file is damaged.
std::string GetVersion();
/// The script archive's digest without its first six characters.
std::string GetLuaMd5Short();

}  // namespace Patch::PatchUtil
