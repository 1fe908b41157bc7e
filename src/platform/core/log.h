// The log: one line a message on standard error. Any thread.
#pragma once

#include <fmt/core.h>

#include <exception>
#include <functional>
#include <string_view>
#include <utility>

namespace Platform::Log {

enum class Level { Info, Warning, Error };

/// Called for one message at a time, on the thread that logs. It must not log itself.
using Sink = std::function<void(Level, std::string_view)>;

/// Sends the log to `sink` in place of standard error; an empty sink restores standard error.
void SetSink(Sink sink);

void Write(Level level, std::string_view message);

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

/// Logs `error` as having escaped from `where`, and returns its message.
std::string Exception(std::string_view where, const std::exception_ptr& error);

/// Runs `work`; what it throws is logged and goes no further.
template <typename Work>
void Guard(std::string_view where, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        Exception(where, std::current_exception());
    }
}

}  // namespace Platform::Log
