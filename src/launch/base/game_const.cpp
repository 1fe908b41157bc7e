/*
 * Combines platform and memory size; on any platform but iPhone the answer is false, however
 * little memory there is.
 */
#include "launch/base/game_const.h"

#include "platform/engine/device_facts.h"
#include "platform/engine/settings.h"

using namespace Platform;

bool Patch::GameConst::IsLowMemDevice() {
    return GetSettings().platform == RuntimePlatform::IPhone && GetDeviceFacts().systemMemoryMb < 3584;
}
