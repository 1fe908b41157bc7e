// Permissions that the player grants while the application runs, by their Android names. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace Platform {

class Permissions {
public:
    enum class Answer { Granted, Denied, DeniedForGood };

    virtual ~Permissions() = default;

    virtual bool IsGranted(const std::string& permission) const = 0;
    /// `answered` runs later, on any thread.
    virtual void Request(const std::string& permission, std::function<void(Answer)> answered) = 0;
};

}  // namespace Platform
