// Push messages, their topics and the registration token.
// Call it on the main thread; it may call back on any.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/text.h"

namespace Platform {

struct PushMessage {
    struct Notification {
        std::string title;
        std::string body;
        /// Present when the notification has Android parameters.
        std::optional<std::string> androidChannelId;
    };

    std::optional<Notification> notification;
    std::string from;
    std::string link;
    TextPairs data;
};

/// How a request to the service ended.
struct PushResult {
    enum class Status { Completed, Faulted, Cancelled };
    struct Error {
        /// The name of the service's own error code; empty for an error from elsewhere.
        std::string code;
        std::string text;
    };

    Status status = Status::Completed;
    std::vector<Error> errors;
    /// Of `GetToken` only.
    std::string token;
};

class PushMessaging {
public:
    using Completion = std::function<void(PushResult)>;
    struct Listener {
        std::function<void(const PushMessage&)> onMessage;
        std::function<void(const std::string& token)> onToken;
    };

    virtual ~PushMessaging() = default;

    /// Checks, and if it can mends, what the service needs of the device. `problem` names the status that
    /// stands in the way, and is absent when the service is available.
    virtual void CheckDependencies(std::function<void(std::optional<std::string> problem)> done) = 0;
    /// Replaces the listener, or with `std::nullopt` removes it.
    virtual void SetListener(std::optional<Listener> listener) = 0;

    virtual void RequestPermission(Completion done) = 0;
    virtual void Subscribe(const std::string& topic, Completion done) = 0;
    virtual void Unsubscribe(const std::string& topic, Completion done) = 0;
    virtual void GetToken(Completion done) = 0;
};

}  // namespace Platform
