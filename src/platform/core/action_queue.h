// Actions that any thread adds and one thread runs at a moment of its choosing.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace Platform {

class ActionQueue {
public:
    void Enqueue(std::function<void()> action) {
        const std::lock_guard lock(m_mutex);
        m_actions.push_back(std::move(action));
    }

    /// Runs actions, oldest first, until none is left, those that they enqueue included. Other threads
    /// wait meanwhile. An exception reaches the caller and leaves the later actions for the next drain.
    void Drain() {
        const std::lock_guard lock(m_mutex);
        while (!m_actions.empty()) {
            const auto action = std::move(m_actions.front());
            m_actions.pop_front();
            action();
        }
    }

private:
    std::recursive_mutex m_mutex;
    std::deque<std::function<void()>> m_actions;
};

}  // namespace Platform
