// Rating the application without leaving it. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/operation.h"

namespace Platform {

/// A failed operation's `Error` is the name of the store's error code.
class StoreReview {
public:
    struct FlowRequest final : Operation {
        /// What `LaunchFlow` needs, once this has succeeded.
        std::string reviewInfo;
    };

    virtual ~StoreReview() = default;

    virtual std::shared_ptr<FlowRequest> RequestFlow() = 0;
    /// Success does not mean that the player saw a form: the store decides that, and does not tell.
    virtual std::shared_ptr<Operation> LaunchFlow(const std::string& reviewInfo) = 0;
};

}  // namespace Platform
