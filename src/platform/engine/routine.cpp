/*
 * Builds waits as conditions to be polled; a timed one fixes its end when it is called, not when
 * it is awaited.
 */
#include "platform/engine/routine.h"

#include "platform/engine/time.h"

namespace Platform {

Wait NextFrame() {
    return Wait([] { return true; });
}

Wait WaitSeconds(float gameSeconds) {
    return Wait([end = GetTime().GameTime() + gameSeconds] { return GetTime().GameTime() >= end; });
}

Wait WaitRealSeconds(float seconds) {
    return Wait([end = GetTime().RealTime() + seconds] { return GetTime().RealTime() >= end; });
}

}  // namespace Platform
