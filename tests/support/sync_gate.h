// Puts the test between the process and the disk's syncs (`syncfs`, `fsync`, `fdatasync`, `sync`): it can
// hold them, or have them fail as a failing disk would, with the system's own error. The kernel hands each
// sync to the gate before it runs, so what is seen is what the code under test really asked for.
//
// Once installed, the gate stays until the process ends, and answers every sync: those of the installing
// thread, of the threads that it starts afterwards and of their child processes. Any thread may use it.
#pragma once

#include <sys/types.h>

#include <deque>
#include <mutex>

namespace Testing {

class SyncGate {
public:
    /// The first call installs it for the calling thread, which counts as the main thread. Each call opens
    /// it: nothing held, no failure.
    static SyncGate& Install();

    /// While held, syncs from other threads wait for `LetOneGo` or the end of the hold. Those of the main
    /// thread never wait, so that it cannot be left waiting for itself.
    void Hold(bool hold);
    /// The error that syncs give from now on; 0 lets them reach the disk.
    void FailWith(int error);
    /// The oldest held sync goes on, with the answer in force.
    void LetOneGo();

    int Held() const;
    int FromMainThread() const;

private:
    SyncGate() = default;

    void Supervise();
    void Answer(unsigned long long id) const;

    mutable std::mutex m_mutex;
    int m_listener = -1;
    pid_t m_mainThread = 0;
    bool m_holding = false;
    int m_error = 0;
    std::deque<unsigned long long> m_held;
    int m_fromMainThread = 0;
};

}  // namespace Testing
