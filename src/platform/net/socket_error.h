// Socket failures in the numbering that game code and its servers use on every system. Any thread.
#pragma once

namespace Platform {

/// The Windows Sockets number for an `errno` value; -1 for a failure that has none.
int ToSocketErrorNumber(int systemError);

}  // namespace Platform
