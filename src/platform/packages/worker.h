// A thread that runs jobs one at a time, in order. Jobs may be added from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace Platform {

/// Its end requests a stop and waits. Jobs that have not begun still run then, so that a short one, such as
/// tidying the cache, is not lost when the application quits; a long one must heed the token.
class Worker {
public:
    using Job = std::function<void(const std::stop_token& stop)>;

    Worker();

    /// An exception from `job` is logged.
    void Add(Job job);

private:
    void Work(const std::stop_token& stop);

    std::mutex m_mutex;
    std::condition_variable_any m_added;
    std::deque<Job> m_jobs;
    std::jthread m_thread;
};

}  // namespace Platform
