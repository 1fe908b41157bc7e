// The way back to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

class MainThread {
public:
    /// Any thread. `work` runs near the start of a frame, in posting order, or never if the engine ends
    /// first. An exception from it is logged.
    void Post(std::function<void()> work);

private:
    friend class Engine;

    void RunPosted();
    void Close();

    std::mutex m_mutex;
    std::vector<std::function<void()>> m_posted;
    bool m_closed = false;
};

/// Call this on the main thread and hand the result to the worker, which may then outlive the engine.
std::shared_ptr<MainThread> GetMainThread();

}  // namespace Platform
