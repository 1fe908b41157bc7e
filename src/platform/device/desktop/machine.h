// What a Linux machine can answer of the questions that are put to a phone. Nothing here throws. Any thread.
#pragma once

#include <string>
#include <vector>

namespace Platform::Machine {

/// Whether a wireless interface is up.
bool IsWifiOn();

/// Stable for this machine and of no use for recognising it elsewhere. Empty when the system has no id.
std::string Id();

/// The ids of the installed desktop entries, such as "org.example.Editor".
std::vector<std::string> InstalledApplications();

}  // namespace Platform::Machine
