// The process's environment. Any thread.
#pragma once

#include <cstdlib>
#include <string>

namespace Platform {

/// `fallback` for a variable that is unset or empty.
inline std::string EnvironmentVariable(const char* name, const std::string& fallback = {}) {
    const char* const value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace Platform
