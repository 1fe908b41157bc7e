/*
 * Keeps one offset between network time and the device's clock, and adds it to the device's time
 * on request. Measurements come from a blocking call or from a routine started by a countdown;
 * both end in `StoreMeasurement`.
 */
#include "launch/base/network_clock.h"

#include "extend/app_utils.h"
#include "launch/base/network_time_util.h"
#include "platform/engine/time.h"

using namespace Platform;

namespace Patch::PatchUtil {
namespace {

float _timestampGetCD = TIMESTAMP_GETCDCFG;
std::int64_t _timestampNetworkLast = 0;
std::int64_t _timestampLocalNetDiff = 0;
bool _timestampInit = false;

void StoreMeasurement(std::int64_t networkSeconds) {
    const std::int64_t local = GetLocalTimestamp();
    // 0 means that no server answered; local time then stands in and the offset becomes 0. With
    // network 1000 and local 990 the offset is 10, so a local time of 1050 later reads as 1060.
    _timestampNetworkLast = networkSeconds != 0 ? networkSeconds : local;
    _timestampLocalNetDiff = _timestampNetworkLast - local;
    _timestampInit = true;
}

Routine MeasureInBackground() {
    const auto query = NetworkTimeUtil::GetNetworkTimeAsyncPool();
    co_await query;
    StoreMeasurement(query->seconds);
}

}  // namespace

std::int64_t GetLocalTimestamp() {
    return GetTime().UnixSeconds();
}

std::int64_t GetNetworkTimestamp() {
    // Until a first measurement is stored, each call here also advances the countdown, in addition
    // to the call made once a frame.
    if (!_timestampInit) UpdateSetNetworkTime();
    return GetLocalTimestamp() + _timestampLocalNetDiff;
}

std::int64_t GetNetworkTimestampSync() {
    StoreMeasurement(NetworkTimeUtil::GetNetworkTimePool());
    return _timestampNetworkLast;
}

void UpdateSetNetworkTime() {
    // The call that brings the countdown to 0 or below still returns; the next one starts the
    // measurement.
    if (_timestampGetCD > 0) {
        _timestampGetCD -= GetTime().DeltaTime();
        return;
    }
    _timestampGetCD = TIMESTAMP_GETCDCFG;
    AppUtils::GetGlobalHost().StartRoutine(MeasureInBackground());
}

}  // namespace Patch::PatchUtil
