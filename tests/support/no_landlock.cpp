/*
 * Runs a callback on a short-lived thread whose seccomp filter refuses one system call. The filter
 * cannot be removed, so it goes on a thread that ends after the callback, not on the caller's.
 */
#include "support/no_landlock.h"

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <thread>

namespace Testing {

namespace {

void HideLandlock() {
#if defined(__x86_64__)
    constexpr std::uint32_t architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t architecture = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this target"
#endif
    // Any other architecture, or calls of another one's numbering, pass untouched.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_landlock_create_ruleset, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // Jumps count from the next instruction: a foreign architecture skips 3, from index 1 to the
    // final ALLOW at 5; another call number skips 1, from 3 to 5.
    const sock_fprog filter{.len = std::size(program), .filter = program};
    // Both for this thread alone.
    ASSERT_EQ(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), 0);
    ASSERT_EQ(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter), 0);
}

}  // namespace

void WithoutLandlock(const std::function<void()>& start) {
    std::thread([&] {
        HideLandlock();
        // A failed ASSERT only leaves `HideLandlock`, so this check keeps `start` from running
        // without the filter.
        if (!testing::Test::HasFatalFailure()) start();
    }).join();
}

}  // namespace Testing
