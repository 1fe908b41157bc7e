// The screen that the launcher draws on. The display keeps its size up to date. Main thread only.
#pragma once

namespace Platform {

struct Screen {
    static constexpr int neverSleep = -1;
    static constexpr int systemSleepTimeout = -2;

    /// In pixels.
    int width = 2400;
    int height = 1080;
    /// 0 when unknown.
    float dpi = 400;

    int sleepTimeout = systemSleepTimeout;
    // Wishes for a display that can turn; a desktop's cannot.
    bool autoRotation = false;
    bool autorotateToPortrait = true;
};

Screen& GetScreen();

}  // namespace Platform
