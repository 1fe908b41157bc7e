// The workers of all page renderers, which the engine's end stops and waits for, as they use its HTTP client:
// it is made after the client, so it ends before it. Internal to the page renderer. Any thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>

namespace Platform::PageLoading {

class LoadWorkers {
public:
    LoadWorkers() = default;
    LoadWorkers(const LoadWorkers&) = delete;
    LoadWorkers& operator=(const LoadWorkers&) = delete;
    ~LoadWorkers();

    /// Runs `work`, which must not throw, on a thread of its own that `stop` asks to end.
    void Start(std::stop_source stop, std::function<void()> work);

private:
    struct Tally {
        std::mutex mutex;
        std::condition_variable ended;
        std::list<std::stop_source> running;
    };

    std::shared_ptr<Tally> m_tally = std::make_shared<Tally>();
};

}  // namespace Platform::PageLoading
