// Collects the log while it lives, and prints it if the test fails. Any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace Testing {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    std::vector<std::string> Lines() const;
    std::vector<std::string> Lines(Platform::Log::Level level) const;
    std::vector<std::string> Errors() const { return Lines(Platform::Log::Level::Error); }
    /// How many lines contain `text`.
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<Platform::Log::Level, std::string>> m_lines;
};

}  // namespace Testing
