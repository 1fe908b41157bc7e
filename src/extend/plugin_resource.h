// What the launcher leaves for the game code to read. Main thread only.
#pragma once

#include <string>

struct PluginResource {
    /// The whole text of the domain service's accepted answer; empty until there is one.
    static inline std::string platformInfoText;
};
