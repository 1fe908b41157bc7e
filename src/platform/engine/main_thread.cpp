/*
 * Queues work from any thread and runs it on the thread that calls `RunPosted`.
 */
#include "platform/engine/main_thread.h"

#include <utility>

#include "platform/core/log.h"

namespace Platform {

void MainThread::Post(std::function<void()> work) {
    const std::lock_guard lock(m_mutex);
    if (!m_closed) m_posted.push_back(std::move(work));
}

void MainThread::RunPosted() {
    std::unique_lock lock(m_mutex);
    // The batch leaves the queue under the lock but runs without it, so work may itself post; that
    // waits for the next call.
    const auto batch = std::exchange(m_posted, {});
    lock.unlock();
    for (const auto& work : batch) Log::Guard("posted work", work);
}

void MainThread::Close() {
    std::unique_lock lock(m_mutex);
    m_closed = true;
    const auto dropped = std::exchange(m_posted, {});
    lock.unlock();  // what the work captured may post as it is destroyed
}

}  // namespace Platform
