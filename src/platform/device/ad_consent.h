// The player's consent to ads, kept from run to run. Call it on the main thread; it may call back on any.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class AdConsent {
public:
    enum class Status { Unknown, NotRequired, Required, Obtained };
    struct Request {
        bool underAgeOfConsent = false;
        /// For testing: the region that the listed devices pretend to be in. Empty for the real one.
        std::string debugGeography;
        std::vector<std::string> testDeviceIds;
    };
    /// Gets the error's message, or nothing.
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    virtual ~AdConsent() = default;

    /// Finds out whether this player has to be asked.
    virtual void Update(const Request& request, Completion done) = 0;
    // These complete once the form is dismissed.
    virtual void ShowFormIfRequired(Completion done) = 0;
    virtual void ShowPrivacyOptionsForm(Completion done) = 0;
    /// Forgets the player's answer.
    virtual void Reset() = 0;

    virtual Status CurrentStatus() const = 0;
    virtual bool CanRequestAds() const = 0;
    /// Whether the player must be offered the privacy options.
    virtual bool PrivacyOptionsRequired() const = 0;
};

}  // namespace Platform
