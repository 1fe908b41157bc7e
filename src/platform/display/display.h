// Gives the running engine somewhere to show its frames and to take input from. Main thread only.
#pragma once

namespace Platform {

struct DisplayOptions {
    /// Use the console even where a window could be opened.
    bool headless = false;
    /// The screen's size was asked for, so the window takes it even if the desktop is smaller.
    bool exactSize = false;
};

/// Attaches a window, or the console when there can be none, for the rest of the engine's life, and starts a
/// page renderer ahead for the first web view (platform/ui/page_renderer.h). Call it before the first scene
/// is loaded: a window may change the screen's size.
void AttachDisplay(const DisplayOptions& options);

/// True unless a window is attached.
bool IsHeadless();

}  // namespace Platform
