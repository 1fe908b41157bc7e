// Crash reporting. Main thread only.
#pragma once

#include <string>

namespace Platform {

class CrashReporter {
public:
    virtual ~CrashReporter() = default;

    virtual void Start(const std::string& appId) = 0;
    /// A pair that every later report carries.
    virtual void AddSceneData(const std::string& key, const std::string& value) = 0;
};

}  // namespace Platform
