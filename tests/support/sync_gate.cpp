/*
 * A seccomp filter passes four sync calls to a listener descriptor, on which one detached thread,
 * in `Supervise`, receives them. It answers each at once or queues its id in `m_held`, until
 * `Hold(false)` or `LetOneGo` takes it out. The mutex guards the queue, the counter and the
 * settings; `Answer` takes it itself, so its callers must have let go of it.
 */
#include "support/sync_gate.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <system_error>
#include <thread>

namespace Testing {
namespace {

#if defined(__x86_64__)
constexpr unsigned architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned architecture = AUDIT_ARCH_AARCH64;
#else
#error "SyncGate knows no system call numbers for this processor"
#endif

[[noreturn]] void Fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Hands the syncs to a listener, and lets every other call through.
int InstallFilter() {
    constexpr std::array<unsigned, 4> syncs{__NR_syncfs, __NR_fsync, __NR_fdatasync, __NR_sync};
    const auto load = [](std::size_t offset) {
        return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<unsigned>(offset));
    };
    const auto answer = [](unsigned action) { return sock_filter BPF_STMT(BPF_RET | BPF_K, action); };
    // Call numbers have a meaning only within one architecture, so that is compared first; a match
    // skips the ALLOW that follows.
    std::array<sock_filter, 4 + syncs.size() + 2> program{
        load(offsetof(seccomp_data, arch)),
        sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        answer(SECCOMP_RET_ALLOW),
        load(offsetof(seccomp_data, nr)),
    };
    // Jumps count from the next instruction. With four syncs the notifying answer is at index 9:
    // the first test, at 4, jumps 4 ahead and the last, at 7, jumps 1. No match falls through to
    // ALLOW at 8.
    for (std::size_t i = 0; i < syncs.size(); ++i) {
        const auto toNotify = static_cast<unsigned char>(syncs.size() - i);
        program[4 + i] = sock_filter BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, syncs[i], toNotify, 0);
    }
    program[4 + syncs.size()] = answer(SECCOMP_RET_ALLOW);
    program[5 + syncs.size()] = answer(SECCOMP_RET_USER_NOTIF);

    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("cannot forgo new privileges");
    const auto listener =
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter);
    if (listener < 0) Fail("cannot install the filter for syncs");
    return static_cast<int>(listener);
}

}  // namespace

SyncGate& SyncGate::Install() {
    // Never destroyed: the filter cannot be taken back, so its syncs need an answer until the very end.
    static SyncGate* const gate = [] {
        auto* const made = new SyncGate;
        made->m_mainThread = gettid();
        made->m_listener = InstallFilter();
        // The thread inherits the filter, so it must never sync: it would wait for an answer that
        // starts with itself.
        std::thread([made] { made->Supervise(); }).detach();
        return made;
    }();
    // Syncs still held go out with the old error, which is cleared only afterwards.
    gate->Hold(false);
    gate->FailWith(0);
    return *gate;
}

void SyncGate::Hold(bool hold) {
    std::deque<unsigned long long> released;
    {
        const std::lock_guard lock(m_mutex);
        m_holding = hold;
        if (!hold) released.swap(m_held);
    }
    for (const auto id : released) Answer(id);
}

void SyncGate::FailWith(int error) {
    const std::lock_guard lock(m_mutex);
    // Syncs already held get this error too, as `Answer` reads it when it sends.
    m_error = error;
}

void SyncGate::LetOneGo() {
    unsigned long long id = 0;
    {
        const std::lock_guard lock(m_mutex);
        if (m_held.empty()) return;
        id = m_held.front();
        m_held.pop_front();
    }
    Answer(id);
}

int SyncGate::Held() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_held.size());
}

int SyncGate::FromMainThread() const {
    const std::lock_guard lock(m_mutex);
    // Counts from the first `Install` on; later calls do not reset it.
    return m_fromMainThread;
}

void SyncGate::Supervise() {
    for (;;) {
        seccomp_notif request{};
        if (ioctl(m_listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
            if (errno == EINTR || errno == ENOENT) continue;  // ENOENT: the caller went away meanwhile
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            // `pid` is the calling thread's id, not its process's, hence `gettid` in `Install`.
            const bool fromMain = static_cast<pid_t>(request.pid) == m_mainThread;
            m_fromMainThread += fromMain;
            if (m_holding && !fromMain) {
                m_held.push_back(request.id);
                continue;
            }
        }
        Answer(request.id);
    }
}

void SyncGate::Answer(unsigned long long id) const {
    seccomp_notif_resp response{};
    response.id = id;
    {
        const std::lock_guard lock(m_mutex);
        response.error = -m_error;
    }
    // The kernel takes the continue flag only with error 0. With EIO, 5, the response holds -5 and
    // the call fails without reaching the disk.
    if (response.error == 0) response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    // A caller that has gone away meanwhile needs no answer.
    ioctl(m_listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
}

}  // namespace Testing
