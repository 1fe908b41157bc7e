/*
 * Posts from the main thread run on the spot; others queue under the mutex until `Update` takes
 * them out one by one.
 */
#include "network/tcp/one_thread_synchronization_context.h"

#include <utility>

namespace KCPNetwork {

OneThreadSynchronizationContext& OneThreadSynchronizationContext::Instance() {
    // Never destroyed: the thread of a socket that is still open at exit may post.
    static auto* const instance = new OneThreadSynchronizationContext;
    return *instance;
}

void OneThreadSynchronizationContext::Post(Callback callback, State state) {
    if (std::this_thread::get_id() == mainThreadId) return callback(state);
    const std::lock_guard lock(m_mutex);
    queue.push_back({std::move(callback), std::move(state)});
}

void OneThreadSynchronizationContext::Update() {
    for (;;) {
        std::unique_lock lock(m_mutex);
        if (queue.empty()) return;
        // Moved to a local, since a post made while the action runs may reallocate the queue.
        const Action action = std::move(queue[m_taken]);
        // Advanced before the action runs, so one that throws is not repeated.
        if (++m_taken == queue.size()) {
            queue.clear();
            m_taken = 0;
        }
        lock.unlock();
        action.callback(action.state);
    }
}

}  // namespace KCPNetwork
