/*
 * Starts a private X server, makes it this process's display, and then acts on the launcher's
 * window from outside: xdotool sends input, Xlib reads pixels and asks for closing. The
 * constructor must run before SDL opens its video driver, because it sets the environment SDL
 * reads.
 */
#include "desktop.h"

#include <csignal>

#include "platform/core/text.h"
#include "support/test_engine.h"

// Last, because it defines macros with everyday names.
#include <X11/Xutil.h>

namespace Testing {
namespace {

using Connection = std::unique_ptr<Display, int (*)(Display*)>;

// The search comes first and the given commands act on the window it finds. With no commands
// xdotool prints that window's id, which LauncherWindow relies on.
std::string RunOnWindow(std::vector<std::string> commands) {
    commands.insert(commands.begin(), {"xdotool", "search", "--name", "Orvi Launcher"});
    Process tool(commands);
    if (tool.Wait() != 0) throw std::runtime_error("xdotool failed: " + tool.Errors());
    return tool.Output();
}

Window LauncherWindow() {
    return std::stoul(RunOnWindow({}));
}

}  // namespace

Desktop::Desktop()
    : m_server({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"}) {
    // The server picks a free display number and writes it, with a line end, once it is ready.
    // Waiting for the line end avoids reading half a number.
    if (!Eventually([&] { return m_server.Output().ends_with('\n'); }))
        throw std::runtime_error("Xvfb did not start: " + m_server.Errors());
    setenv("DISPLAY", (':' + std::string(Platform::Trim(m_server.Output()))).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
}

Desktop::~Desktop() {
    m_server.Signal(SIGTERM);  // so that it removes its socket
    m_server.Wait();
}

void Desktop::Do(const std::vector<std::string>& commands) {
    RunOnWindow(commands);
}

std::uint32_t Desktop::PixelAt(int x, int y) {
    const Connection display(XOpenDisplay(nullptr), XCloseDisplay);
    XImage* const image = XGetImage(display.get(), LauncherWindow(), x, y, 1, 1, AllPlanes, ZPixmap);
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel & 0xffffff;
}

void Desktop::AskToClose() {
    const Connection display(XOpenDisplay(nullptr), XCloseDisplay);
    XEvent event{};
    event.xclient = {.type = ClientMessage,
                     .window = LauncherWindow(),
                     .message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False),
                     .format = 32};
    // Nothing needs flushing after this, since closing the connection sends what is queued.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    XSendEvent(display.get(), event.xclient.window, False, NoEventMask, &event);
}

}  // namespace Testing
