// A kernel without Landlock, or one that refuses new namespaces, as far as the programs that a test starts
// can tell.
#pragma once

#include <functional>

namespace Testing {

/// What the kernel seems to lack.
enum class Hidden {
    /// `landlock_create_ruleset` fails with ENOSYS.
    landlock = 1,
    /// `clone` and `unshare` with a flag for a new namespace fail with EPERM, as where unprivileged user
    /// namespaces are switched off, and `clone3`, whose flags a filter cannot read, with ENOSYS.
    namespaces = 2,
    both = 3,
};

/// Runs `start` on a thread of its own, from which the programs and threads that it starts inherit a seccomp
/// filter that hides `what`; the rest of this process is untouched. The thread also has
/// `PR_SET_NO_NEW_PRIVS`, which such a filter needs. It then waits for the process's end, as the death signal
/// of a program that it started comes with the end of the thread that started it.
void WithHidden(Hidden what, const std::function<void()>& start);

}  // namespace Testing
