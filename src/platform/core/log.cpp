/*
 * Hands each message, under one mutex, to the installed sink or, when there is none, to a logger
 * on standard error. `Exception` and the header's level helpers format first and then come through
 * `Write`, so a sink is never replaced while it runs.
 */
#include "platform/core/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <mutex>

namespace Platform::Log {
namespace {

struct State {
    State() { standardError.set_pattern("%H:%M:%S.%e [%l] %v"); }

    std::mutex mutex;
    Sink sink;
    // The single-threaded sink is enough, as `Write` holds the mutex around each use.
    spdlog::logger standardError{"orvi", std::make_shared<spdlog::sinks::stderr_sink_st>()};
};

// Never destroyed: destructors of other statics may still log.
State& GetState() {
    static auto* const state = new State;
    return *state;
}

spdlog::level::level_enum ToSpdlog(Level level) {
    if (level == Level::Info) return spdlog::level::info;
    return level == Level::Warning ? spdlog::level::warn : spdlog::level::err;
}

}  // namespace

void SetSink(Sink sink) {
    State& state = GetState();
    const std::lock_guard lock(state.mutex);
    state.sink = std::move(sink);
}

void Write(Level level, std::string_view message) {
    State& state = GetState();
    const std::lock_guard lock(state.mutex);
    if (state.sink) {
        // The mutex is held here, so a sink that called `SetSink` would lock it twice on one
        // thread.
        state.sink(level, message);
    } else {
        state.standardError.log(ToSpdlog(level), spdlog::string_view_t(message.data(), message.size()));
    }
}

std::string Exception(std::string_view where, const std::exception_ptr& error) {
    std::string message;
    try {
        // Rethrowing gives access to the message. `error` must hold an exception.
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        message = caught.what();
    } catch (...) {
        message = "unknown error";
    }
    Error("Exception in {}: {}", where, message);
    return message;
}

}  // namespace Platform::Log
