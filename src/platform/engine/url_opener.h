// Opening an address on a Linux desktop. Any thread.
#pragma once

#include <string>

namespace Platform {

/// Starts xdg-open with `url` as its one argument, through no shell, and does not wait. A failure is logged.
void OpenUrlOnDesktop(const std::string& url);

}  // namespace Platform
