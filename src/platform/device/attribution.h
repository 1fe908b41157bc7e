// Install attribution: where the player came from, deep links and invite links.
// Main thread only, its events included.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/text.h"

namespace Platform {

struct DeepLink {
    enum class Status { Found, NotFound, Error };
    using Parameters = std::vector<std::pair<std::string, std::optional<std::string>>>;

    Status status = Status::NotFound;
    std::optional<Parameters> parameters;
};

class Attribution {
public:
    using TextEvent = Event<const std::string&>;

    virtual ~Attribution() = default;

    // The set-up, which ends with `Start`.
    virtual void SetDebug(bool enabled) = 0;
    virtual void Configure(const std::string& developerKey, const std::string& storeAppId) = 0;
    virtual void SetCustomerUserId(const std::string& id) = 0;
    /// How long to hold data back for the player's answer, on systems that ask about tracking.
    virtual void WaitForTrackingAuthorization(int seconds) = 0;
    virtual void SetInviteTemplate(const std::string& templateId) = 0;
    virtual void Start() = 0;

    virtual void SendEvent(const std::string& name, const TextPairs& values) = 0;
    virtual void SetAdditionalData(const TextPairs& data) = 0;
    /// Answers later, with `inviteLinkGenerated` or `inviteLinkFailed`.
    virtual void GenerateInviteLink(const TextPairs& parameters) = 0;
    virtual std::string InstallationId() = 0;
    /// The service's own log, which is silent unless debugging is on.
    virtual void DebugLog(const std::string& name, const std::string& text) = 0;

    /// The text of these two is meant to be a JSON object.
    TextEvent conversionDataReceived;
    TextEvent appOpenAttributed;
    /// These carry the link.
    TextEvent inviteLinkGenerated;
    TextEvent storeLinkGenerated;
    /// These carry the error.
    TextEvent conversionDataFailed;
    TextEvent appOpenAttributionFailed;
    TextEvent inviteLinkFailed;

    Event<const DeepLink&> deepLinkResolved;
    /// The status code with which the service's server answered a start, or an event.
    Event<int> requestAnswered;
    Event<int> eventAnswered;
};

}  // namespace Platform
