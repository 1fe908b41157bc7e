// The desktop window. The screen takes its size, and closing it quits. Main thread only.
#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/event.h"
#include "platform/ui/pointer.h"
#include "platform/ui/renderer.h"

union SDL_Event;
struct SDL_Window;
struct SDL_WindowEvent;

namespace Platform {

struct WindowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Window {
public:
    /// Opens at the screen's size, or smaller to fit the desktop unless `exactSize`, and joins the running
    /// engine's frames. Throws `WindowError` when there is no desktop to open it on.
    explicit Window(bool exactSize);

private:
    struct VideoSystem {
        VideoSystem();
        VideoSystem(const VideoSystem&) = delete;
        VideoSystem& operator=(const VideoSystem&) = delete;
        ~VideoSystem();
    };

    void TakeEvents();
    void OnEvent(const SDL_Event& event);
    void OnWindowEvent(const SDL_WindowEvent& event);
    void Draw();
    void Present(const std::vector<Rect>& damage);

    VideoSystem m_video;
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> m_window;
    Renderer m_renderer;
    Pointer m_pointer;
    Vector2 m_pointerPosition;
    /// The desktop no longer has what was presented.
    bool m_exposed = true;
    Subscription m_inputPhase, m_drawPhase;
};

}  // namespace Platform
