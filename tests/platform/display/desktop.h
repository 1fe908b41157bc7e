// An X server of the test's own, 1280x800, and a player's hands and eyes on it. It becomes this process's
// display. Xlib's names clash with ours, so they stay in the source file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/process.h"

namespace Testing {

class Desktop {
public:
    Desktop();
    ~Desktop();

    /// Runs xdotool on the launcher's window, which "%1" stands for.
    static void Do(const std::vector<std::string>& commands);
    /// As 0xRRGGBB, at a point of the launcher's window.
    static std::uint32_t PixelAt(int x, int y);
    /// What a window manager does when the window's close button is clicked.
    static void AskToClose();

private:
    Process m_server;
};

}  // namespace Testing
