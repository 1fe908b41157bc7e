/*
 * Runs each work on a detached thread and lists its stop source until it ends; the destructor asks
 * all that are listed to stop and waits until the list is empty.
 */
#include "platform/ui/load_workers.h"

#include <thread>
#include <utility>

namespace Platform::PageLoading {

LoadWorkers::~LoadWorkers() {
    std::unique_lock lock(m_tally->mutex);
    for (std::stop_source& stop : m_tally->running) stop.request_stop();
    m_tally->ended.wait(lock, [&] { return m_tally->running.empty(); });
}

void LoadWorkers::Start(std::stop_source stop, std::function<void()> work) {
    std::list<std::stop_source>::iterator entry;
    {
        const std::lock_guard lock(m_tally->mutex);
        // Listed before the thread exists, so the destructor cannot miss a worker that is just
        // starting.
        entry = m_tally->running.insert(m_tally->running.end(), std::move(stop));
    }
    try {
        // The worker shares the tally, as it may still be unlocking the mutex when the destructor
        // returns.
        std::thread([tally = m_tally, entry, work = std::move(work)]() mutable {
            work();
            work = nullptr;  // what it holds goes before the engine may end
            const std::lock_guard lock(tally->mutex);
            tally->running.erase(entry);
            tally->ended.notify_all();
        }).detach();
    } catch (...) {
        const std::lock_guard lock(m_tally->mutex);
        // No worker runs that would remove the entry, and the destructor would wait for ever.
        m_tally->running.erase(entry);
        throw;
    }
}

}  // namespace Platform::PageLoading
