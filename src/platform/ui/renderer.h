// Turns frames into pixels, painting only what differs from the frame before. It needs no display, so
// `renderer.Draw(UiFrame::Compose())` in the engine's draw phase does off-screen what the window does.
// Main thread only.
#pragma once

#include <vector>

#include "platform/ui/picture.h"
#include "platform/ui/ui_frame.h"

namespace Platform {

class Renderer {
public:
    /// Gives the areas of `Output` that it painted, in whole pixels: none when nothing changed.
    std::vector<Rect> Draw(UiFrame frame);

    /// As large as the screen times the UI render scale.
    const Picture& Output() const { return m_output; }

private:
    void Repaint(const Rect& area);

    Picture m_output{1, 1};
    UiFrame m_frame;
    bool m_hasDrawn = false;
};

/// The screen as it is now.
Picture RenderScreen();

}  // namespace Platform
