// The timing of the intro, in game seconds. The launch controller offers these under its own name too.
#pragma once

namespace Patch {

inline constexpr float LOGO_SHOW_TIME = 1.0F;
inline constexpr float ADVICE_SHOW_TIME = 3.0F;

}  // namespace Patch
