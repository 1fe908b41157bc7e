/*
 * Hooks into the log for as long as the object lives and keeps lines with their levels under one
 * mutex, so threads may log while a test reads. Readers get copies, made under the lock.
 */
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace Platform;

namespace Testing {

LogCapture::LogCapture() {
    Log::SetSink([this](Log::Level level, std::string_view message) {
        const std::lock_guard lock(m_mutex);
        m_lines.emplace_back(level, message);
    });
}

LogCapture::~LogCapture() {
    // The sink holds `this`, so it is unhooked before the members go.
    Log::SetSink(nullptr);
    if (!testing::Test::HasFailure()) return;
    for (const auto& line : m_lines) std::cerr << "log: " << line.second << '\n';
}

std::vector<std::string> LogCapture::Lines() const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> lines;
    for (const auto& line : m_lines) lines.push_back(line.second);
    return lines;
}

std::vector<std::string> LogCapture::Lines(Log::Level level) const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::string> lines;
    for (const auto& line : m_lines) {
        if (line.first == level) lines.push_back(line.second);
    }
    return lines;
}

int LogCapture::Count(std::string_view text) const {
    const auto holdsText = [&](const std::string& line) { return line.find(text) != std::string::npos; };
    // `Lines` takes the mutex, which is not recursive, so no lock may be held here.
    return static_cast<int>(std::ranges::count_if(Lines(), holdsText));
}

void LogCapture::Clear() {
    const std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace Testing
