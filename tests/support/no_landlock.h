// A kernel without Landlock, as far as this process and the programs that it starts can tell.
#pragma once

namespace Testing {

/// From now on `landlock_create_ruleset` fails with ENOSYS in every thread of this process, and in every
/// program that it starts, for the rest of its life. Sets `PR_SET_NO_NEW_PRIVS`, which such a filter needs.
void HideLandlock();

}  // namespace Testing
