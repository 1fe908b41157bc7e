// The actions of a ready-made error window, for the game's templates. Main thread only.
#pragma once

#include "platform/engine/component.h"

namespace Patch {

class LaunchErrorWnd final : public Platform::Component {
public:
    /// Quits.
    void OnClickRestartApp();
    /// Confirms, as the update window's retry button does.
    void OnClickContinueGame();
};

}  // namespace Patch
