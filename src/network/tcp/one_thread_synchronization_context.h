// Carries the TCP sockets' completions to the main thread, where the game code pumps it every frame.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace KCPNetwork {

/// Unlike `Platform::ActionQueue`, it holds no lock while an action runs, so an action may wait for a posting
/// thread to end, as closing a socket does. Once warm it allocates nothing of its own.
class OneThreadSynchronizationContext {
public:
    using State = std::shared_ptr<void>;
    using Callback = std::function<void(const State&)>;

    /// The thread that calls this first is the main thread.
    static OneThreadSynchronizationContext& Instance();

    /// Any thread. On the main thread the callback runs at once.
    void Post(Callback callback, State state);
    /// Main thread. Runs what was posted, in order, until nothing is left. An exception reaches the caller
    /// and leaves the rest for the next call.
    void Update();

private:
    struct Action {
        Callback callback;
        State state;
    };

    OneThreadSynchronizationContext() { queue.reserve(16); }

    const std::thread::id mainThreadId = std::this_thread::get_id();
    std::mutex m_mutex;
    // Those before `m_taken` have run.
    std::vector<Action> queue;
    std::size_t m_taken = 0;
};

}  // namespace KCPNetwork
