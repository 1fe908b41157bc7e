/*
 * Opens an SDL window and ties it to the engine's frame: the input phase drains SDL's events into
 * the pointer, the focus and the screen's size, and the draw phase composes the interface and
 * copies the changed areas to the window's surface. `m_exposed` links the two, since an event that
 * loses the window's contents makes the next draw present everything. Video start-up must come
 * before the window and shutdown after it, which the order of the members ensures.
 */
#include "platform/display/window.h"

#include <SDL.h>

#include <cmath>

#include "platform/core/environment.h"
#include "platform/engine/engine.h"

namespace Platform {
namespace {

constexpr const char* title = "Orvi Launcher";
constexpr int smallestSide = 160;
/// Leaves room for the title bar and the desktop's panels.
constexpr double shareOfDesktop = 0.85;

/// `screen`, made small enough for a desktop of that size. Its shape and its size in inches stay, so a phone
/// is still taken for a phone.
Screen FitToDesktop(Screen screen, int desktopWidth, int desktopHeight) {
    // A 1080x1920 screen on a 1920x1080 desktop gets 0.85 * 0.5625 = 0.478 and becomes 516x918. At
    // 400 dpi it drops to about 191, so it stays 2.7 inches wide.
    const double factor = shareOfDesktop * std::min(static_cast<double>(desktopWidth) / screen.width,
                                                    static_cast<double>(desktopHeight) / screen.height);
    if (factor <= 0 || factor >= 1) return screen;
    screen.width = static_cast<int>(std::lround(screen.width * factor));
    screen.height = static_cast<int>(std::lround(screen.height * factor));
    screen.dpi *= static_cast<float>(factor);
    return screen;
}

SDL_Window* OpenWindow(bool exactSize) {
    Screen screen = GetScreen();
    SDL_Rect desktop;
    if (!exactSize && SDL_GetDisplayUsableBounds(0, &desktop) == 0)
        screen = FitToDesktop(screen, desktop.w, desktop.h);
    SDL_Window* const window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                                screen.width, screen.height, SDL_WINDOW_RESIZABLE);
    if (!window) throw WindowError(SDL_GetError());
    SDL_SetWindowMinimumSize(window, smallestSide, smallestSide);
    // The window may not have the size asked for, for instance when the minimum raised a side, so
    // the screen takes the real one.
    SDL_GetWindowSize(window, &screen.width, &screen.height);
    GetScreen() = screen;
    return window;
}

Vector2 ToPoint(int x, int y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace

Window::VideoSystem::VideoSystem() {
    if (EnvironmentVariable("DISPLAY").empty() && EnvironmentVariable("WAYLAND_DISPLAY").empty())
        throw WindowError("there is no display");
    // Otherwise SDL may install its own SIGINT and SIGTERM handlers, which are the engine's to
    // handle.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that brings the window to the front also counts as a press.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    // Failing these two, SDL falls back on drivers whose windows nobody can see.
    const std::string driver = started ? SDL_GetCurrentVideoDriver() : "";
    if (driver != "x11" && driver != "wayland") {
        // A constructor that throws gets no destructor call, so SDL has to be shut down here.
        SDL_Quit();
        throw WindowError("the display cannot be reached");
    }
    // X11 takes changed areas as they are; through a texture, every update would wait for a whole frame.
    if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

Window::VideoSystem::~VideoSystem() {
    SDL_Quit();
}

Window::Window(bool exactSize)
    : m_window(OpenWindow(exactSize), SDL_DestroyWindow),
      m_inputPhase(GetEngine().inputPhase.Subscribe([this] { TakeEvents(); })),
      m_drawPhase(GetEngine().drawPhase.Subscribe([this] { Draw(); })) {
    // Asking for the surface now turns a failure into a `WindowError` during construction, which
    // `AttachDisplay` answers by falling back on the console.
    if (!SDL_GetWindowSurface(m_window.get())) throw WindowError(SDL_GetError());
}

void Window::TakeEvents() {
    for (SDL_Event event; SDL_PollEvent(&event);) OnEvent(event);
    // An application that stands still without focus has no draw phase, but its window must not go blank.
    if (m_exposed && !GetApplication().runInBackground) Draw();
    if (GetScreen().sleepTimeout == Screen::neverSleep) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void Window::OnEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            GetApplication().Quit();
            break;
        case SDL_WINDOWEVENT:
            OnWindowEvent(event.window);
            break;
        case SDL_MOUSEMOTION:
            // Kept because the wheel case below scrolls at the last known position.
            m_pointerPosition = ToPoint(event.motion.x, event.motion.y);
            m_pointer.Move(m_pointerPosition);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                m_pointer.Press(ToPoint(event.button.x, event.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                m_pointer.Release(ToPoint(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL:
            Pointer::Scroll(m_pointerPosition, -event.wheel.preciseY);
            break;
        default:
            break;
    }
}

void Window::OnWindowEvent(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) GetEngine().SetFocus(true);
    if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) GetEngine().SetFocus(false);
    if (event.event == SDL_WINDOWEVENT_EXPOSED) m_exposed = true;
    if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // A side is never less than 1, so nothing is composed for an empty screen.
        GetScreen().width = std::max(event.data1, 1);
        GetScreen().height = std::max(event.data2, 1);
        m_exposed = true;
    }
}

void Window::Draw() {
    // The renderer runs even when the whole window is to be presented, because it also brings its
    // output up to date.
    std::vector<Rect> damage = m_renderer.Draw(UiFrame::Compose());
    if (std::exchange(m_exposed, false)) damage = {ScreenBounds()};
    if (!damage.empty()) Present(damage);
}

void Window::Present(const std::vector<Rect>& damage) {
    const Picture& output = m_renderer.Output();
    // This surface borrows the renderer's pixels, four bytes each, without copying them. The cast
    // only satisfies SDL's signature: the surface is just read from, and it is freed before this
    // method returns.
    const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> source(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(output.Data()), output.Width(),
                                           output.Height(), 32, output.Width() * 4, SDL_PIXELFORMAT_XRGB8888),
        SDL_FreeSurface);
    // Fetched for every presentation, because a resize invalidates the earlier surface.
    SDL_Surface* const target = SDL_GetWindowSurface(m_window.get());
    if (!source || !target) throw WindowError(SDL_GetError());

    // When the picture was composed for another size, the damaged areas don't match the window's
    // pixels, so the whole picture is stretched. The linear stretch refuses some pixel formats,
    // and the scaled blit then steps in.
    if (source->w != target->w || source->h != target->h) {
        if (SDL_SoftStretchLinear(source.get(), nullptr, target, nullptr) != 0)
            SDL_BlitScaled(source.get(), nullptr, target, nullptr);
        SDL_UpdateWindowSurface(m_window.get());
        return;
    }
    std::vector<SDL_Rect> areas;
    for (const Rect& rect : damage) {
        SDL_Rect& area =
            areas.emplace_back(SDL_Rect{static_cast<int>(rect.x), static_cast<int>(rect.y),
                                        static_cast<int>(rect.width), static_cast<int>(rect.height)});
        // The blit writes the clipped target back into `area`, so the source needs its own copy.
        // On a window 800 wide, an area at x 790 with width 20 ends up 10 wide, and that is what
        // gets updated below.
        const SDL_Rect from = area;
        SDL_BlitSurface(source.get(), &from, target, &area);
    }
    SDL_UpdateWindowSurfaceRects(m_window.get(), areas.data(), static_cast<int>(areas.size()));
}

}  // namespace Platform
