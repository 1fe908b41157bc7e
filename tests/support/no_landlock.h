// A kernel without Landlock, as far as the programs that a test starts can tell.
#pragma once

#include <functional>

namespace Testing {

/// Runs `start` on a thread of its own, on which `landlock_create_ruleset` fails with ENOSYS: the programs
/// and threads that it starts inherit that, and the rest of this process is untouched. The thread also has
/// `PR_SET_NO_NEW_PRIVS`, which such a filter needs.
void WithoutLandlock(const std::function<void()>& start);

}  // namespace Testing
