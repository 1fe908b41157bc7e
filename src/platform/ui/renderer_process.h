// The page renderer program's process and its channel: how it is started, how its frames are written and
// read within their deadlines, and how it is stopped and waited for. Internal to the page renderer. The
// renderer and its worker share it, so that either may be the last; the channel's exchanges are the worker's,
// and the rest is for whoever has the program: its worker, or whoever reaps it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/core/bytes.h"
#include "platform/engine/services.h"
#include "platform/ui/page_loading.h"
#include "platform/ui/page_renderer.h"
#include "platform/ui/renderer_log.h"

namespace Platform::PageLoading {

/// Closes whatever it holds when it goes.
struct Descriptor {
    ~Descriptor() {
        if (number >= 0) close(number);
    }
    int number = -1;
};

/// An answer as it came, in room that is filled as its bytes arrive.
struct Received {
    ByteView View() const { return {bytes.get(), size}; }

    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

class RendererProcess {
public:
    /// Starts the program, with the limits in force. Throws `std::runtime_error` if it cannot be started.
    RendererProcess();
    RendererProcess(const RendererProcess&) = delete;
    RendererProcess& operator=(const RendererProcess&) = delete;
    ~RendererProcess() { close(channel); }

    /// Kills it unless it has ended already, and waits for it; then logs what it wrote last.
    void Reap();

    pid_t id = 0;
    int channel = -1;
    std::stop_source stopping;

protected:
    /// Without namespaces of its own, where the kernel refuses them.
    void Spawn(const std::string& program, char* const* arguments, char* const* environment, int childEnd,
               int childLog);
    void Write(std::vector<ByteView> pieces, Deadline deadline) const;
    Received ReadFrame(std::size_t largest, Deadline deadline, const std::string& awaited) const;
    void Read(std::uint8_t* into, std::size_t count, Deadline deadline, const std::string& awaited) const;
    /// At least one byte, at most `most`.
    std::size_t ReadSome(std::uint8_t* into, std::size_t most, Deadline deadline,
                         const std::string& awaited) const;
    void WaitUntilReadable(Deadline deadline, const std::string& awaited) const;
    /// Kills it unless it has ended already, after a moment's grace if it is `ending`, and waits for it.
    /// Gives how it ended.
    std::string Stop(bool ending);

    /// Whether it runs in namespaces of its own.
    bool m_inRooms = false;
    const PageRenderer::Limits m_limits = GetServices().GetOrCreate<PageRenderer::Limits>();
    // The worker's, or the last one's to hold it.
    std::unique_ptr<ProgramLog> m_log;
    bool m_reaped = false;
};

}  // namespace Platform::PageLoading
