// The page renderer program, started for one web view: it lays out and paints what the view shows, so that
// a page that crashes or hangs the layout code costs only that page. Main thread only; each exchange runs
// on a worker thread of its own and reports through `MainThread::Post`.
//
// The program lies beside the one that runs, and is started without a fork: it gets its channel and
// standard error, reads from /dev/null, limits its own memory and processor time and dies with this
// process. Each answer must come within `answerLimit`.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/engine/operation.h"
#include "platform/ui/page_protocol.h"

namespace Platform {

class PageRenderer {
public:
    static constexpr auto answerLimit = std::chrono::seconds(3);
    /// Time to load the program and find the fonts, before the first request.
    static constexpr auto startLimit = std::chrono::seconds(15);

    class Exchange final : public Operation {
    public:
        /// Set once it has succeeded.
        PageProtocol::Answer answer;
    };

    /// Starts the program. Throws `std::runtime_error` if it cannot be started.
    PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;
    /// Stops the program if it still runs, and waits for it to end.
    ~PageRenderer();

    /// Never done before the next frame. It fails, with the reason, when the program ends, stalls or answers
    /// anything that the request does not allow; the program is then stopped, and every later exchange
    /// fails. One exchange at a time.
    std::shared_ptr<Exchange> Ask(PageProtocol::Request request);

    /// The program's process, until it has ended.
    pid_t Id() const { return m_id; }

    /// Where the program is looked for.
    static std::filesystem::path ProgramPath();

private:
    using Deadline = std::chrono::steady_clock::time_point;

    /// On the worker. Throws `std::runtime_error`, after which the program is stopped.
    PageProtocol::Answer Talk(const PageProtocol::Request& request);
    void Write(ByteView bytes, Deadline deadline) const;
    Bytes ReadFrame(std::size_t largest, Deadline deadline, const char* awaited) const;
    void WaitUntilReadable(Deadline deadline, const char* awaited) const;
    /// Kills it unless it has ended already, after a moment's grace if it is `ending`, and waits for it.
    /// Gives how it ended.
    std::string Stop(bool ending);

    pid_t m_id = 0;
    int m_channel = -1;
    std::thread m_worker;
    // The worker's, or the main thread's once it has joined the worker.
    bool m_ready = false;
    bool m_failed = false;
    bool m_reaped = false;
};

}  // namespace Platform
