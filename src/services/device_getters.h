// What the native adapter knows about the device. Its errors reach the caller. Main thread only.
#pragma once

#include "services/sdk_android.h"

namespace Patch::PatchUtil {

using SDKAndroid::GetClientDeviceInfo;
using SDKAndroid::GetDeviceDetail;
using SDKAndroid::GetDeviceID;
using SDKAndroid::JudgeHaveApp;

}  // namespace Patch::PatchUtil
