// The renderer's wall: once it has found its fonts, the program gives up all that laying out and painting a
// page does not need, so that a page that takes it over through a fault in the layout libraries gets no
// further. The main thread, before the first request.
#pragma once

namespace Platform {

/// Leaves the program its channel (descriptor 3) and standard error, memory, time, threads of its own,
/// signals to itself and its end, no capabilities, and reading files: on a kernel with Landlock only in the
/// font and fontconfig folders, and where Landlock cannot be raised only those that are open already, as
/// every later open is refused. Any other call ends it by SIGSYS. Ends the program if the wall cannot be
/// raised.
void WallIn();

}  // namespace Platform
