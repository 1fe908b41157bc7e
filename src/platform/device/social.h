// The social network's SDK, which only wants to hear that the application is in use. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace Platform {

class Social {
public:
    virtual ~Social() = default;

    /// `done` runs on the main thread, whether it worked or not.
    virtual void Initialize(std::function<void()> done) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual std::string AppId() const = 0;
};

}  // namespace Platform
