// Tells the player that the device has too little memory. The only way on is out. Main thread only.
#pragma once

#include "platform/engine/component.h"

namespace Patch {

class LaunchLowMemWnd final : public Platform::Component {
public:
    /// Quits.
    void OnClickRestartApp();
};

}  // namespace Patch
