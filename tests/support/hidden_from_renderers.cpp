#include "support/hidden_from_renderers.h"

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace Testing {

namespace {

void Hide(Hidden what) {
#if defined(__x86_64__)
    constexpr std::uint32_t architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t architecture = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this target"
#endif
    const auto statement = [](std::uint16_t code, std::uint32_t value) {
        return sock_filter{code, 0, 0, value};
    };
    const auto jump = [](std::uint32_t value, std::uint8_t ifTrue, std::uint8_t ifFalse, std::uint16_t test) {
        return sock_filter{static_cast<std::uint16_t>(BPF_JMP | test | BPF_K), ifTrue, ifFalse, value};
    };
    const auto refused = [&](int error) { return statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error); };
    const sock_filter loadCall = statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
    // Any other architecture, or calls of another one's numbering, pass untouched.
    std::vector<sock_filter> program = {
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        jump(architecture, 1, 0, BPF_JEQ),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const auto refuse = [&](long call, int error) {
        program.insert(program.end(), {loadCall, jump(call, 0, 1, BPF_JEQ), refused(error)});
    };
    if ((static_cast<int>(what) & static_cast<int>(Hidden::landlock)) != 0)
        refuse(SYS_landlock_create_ruleset, ENOSYS);
    if ((static_cast<int>(what) & static_cast<int>(Hidden::namespaces)) != 0) {
        refuse(SYS_clone3, ENOSYS);
        constexpr std::uint32_t namespaces = CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS | CLONE_NEWIPC |
                                             CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;
        for (const long call : {SYS_clone, SYS_unshare}) {
            // The flags' lower half, where all of these lie, on a little-endian machine.
            program.insert(program.end(),
                           {loadCall, jump(call, 0, 3, BPF_JEQ),
                            statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
                            jump(namespaces, 0, 1, BPF_JSET), refused(EPERM)});
        }
    }
    program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{.len = static_cast<unsigned short>(program.size()), .filter = program.data()};
    // Both for this thread alone.
    ASSERT_EQ(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), 0);
    ASSERT_EQ(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter), 0);
}

}  // namespace

void WithHidden(Hidden what, const std::function<void()>& start) {
    const auto started = std::make_shared<std::promise<void>>();
    std::future<void> done = started->get_future();
    std::thread([&start, what, started] {
        Hide(what);
        if (!testing::Test::HasFatalFailure()) start();
        started->set_value();
        for (;;) pause();
    }).detach();
    done.wait();
}

}  // namespace Testing
