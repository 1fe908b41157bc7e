// Form POSTs whose outcome arrives on the main thread, in a later frame. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "launch/base/scene_singleton.h"
#include "platform/core/text.h"
#include "platform/net/ip_end_point.h"

namespace Patch {

/// Destroying it cancels its requests; their actions are then never called.
class PatchHttpMgr final : public SceneSingleton<PatchHttpMgr> {
public:
    /// `from` is the space of the address that the answer came from (`Platform::SpaceOfOrigin`).
    using OnSuccess = std::function<void(int code, const std::string& text, Platform::AddressSpace from)>;
    using OnFailure = std::function<void(const std::string& error)>;

    /// Calls one of the two actions, either of which may be empty. A status of 400 or above is a failure,
    /// and so is an exchange that takes more than 30 seconds.
    void CreateHttpPostRequest(std::string url, const Platform::TextPairs& listParam, OnSuccess callback,
                               OnFailure exception);
    void CreateHttpPostRequestWithoutCallback(std::string url, const Platform::TextPairs& listParam);

    /// Calls `exception` with `error` a frame after it is started.
    static Platform::Routine OnHttpRequestException(std::string error, OnFailure exception);
};

}  // namespace Patch
