// The iOS side of the native bridge, which has no operations so far.
#pragma once

#include "platform/engine/component.h"

/// The counterpart of `SDKAndroid`.
class SDKIOS {};

/// Holds the place of the request for the advertising id.
class IosIDFA final : public Platform::Component {};
