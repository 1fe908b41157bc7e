// The page renderer program, started for one web view: it lays out and paints what the view shows, so that
// a page that crashes or hangs the layout code costs only that page. Main thread only; each load runs on a
// worker thread of its own and reports through `MainThread::Post`.
//
// The program lies beside the one that runs, and is started without a fork: it gets its channel and
// standard error, reads from /dev/null, limits its own memory and processor time and dies with this
// process. Each answer must come within `answerLimit`.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/engine/operation.h"
#include "platform/net/http_message.h"
#include "platform/ui/page_protocol.h"

namespace Platform {

class HttpClient;

class PageRenderer {
public:
    static constexpr auto answerLimit = std::chrono::seconds(3);
    /// Time to load the program and find the fonts, before the first request.
    static constexpr auto startLimit = std::chrono::seconds(15);

    using Files = std::map<std::string, Bytes>;

    struct Page {
        /// Escaped already.
        std::string url;
        /// What has been fetched before, by address; an empty body stands for a file that could not be had.
        Files files;
        /// In CSS pixels.
        Vector2 viewSize;
        /// Pixels to a CSS pixel.
        float density = 1;
    };

    class Loading final : public Operation {
    public:
        /// Set once it has succeeded.
        PageProtocol::Painting painting;
        /// The files that the page took, those of `Page::files` included.
        Files files;
    };

    /// Starts the program. Throws `std::runtime_error` if it cannot be started.
    PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;
    /// Stops the program if it still runs, and has it waited for on a thread of its own.
    ~PageRenderer();

    /// Fetches the page unless it has it, has the program lay it out, fetches the files that the program
    /// asks for, in two rounds of at most 32, and has it paint the page. All of that happens on a worker, so
    /// that no step waits for a frame. Never done before the next frame. It fails, with the reason, when a
    /// fetch of the page fails, when the page is refused, and when the program ends, stalls or answers
    /// anything that the request does not allow; the program is then stopped, and every later load fails.
    /// One load at a time.
    std::shared_ptr<Loading> Load(Page page);

    /// The program's process, until it has ended.
    pid_t Id() const { return m_id; }

    /// Where the program is looked for.
    static std::filesystem::path ProgramPath();

    class Ahead;

private:
    using Deadline = std::chrono::steady_clock::time_point;

    /// On the worker. Throws `std::runtime_error`; a `Failure` of the program's stops it.
    void LoadOnWorker(const Page& page, Loading& result);
    std::vector<HttpReply> Fetch(const std::vector<std::pair<std::string, std::size_t>>& wanted);
    PageProtocol::Answer Talk(const PageProtocol::Request& request);
    void Write(ByteView bytes, Deadline deadline) const;
    Bytes ReadFrame(std::size_t largest, Deadline deadline, const std::string& awaited) const;
    void WaitUntilReadable(Deadline deadline, const std::string& awaited) const;
    /// Kills it unless it has ended already, after a moment's grace if it is `ending`, and waits for it.
    /// Gives how it ended.
    std::string Stop(bool ending);

    pid_t m_id = 0;
    int m_channel = -1;
    HttpClient* m_http = nullptr;
    std::stop_source m_stopping;
    std::thread m_worker;
    // The worker's, or the main thread's once it has joined the worker.
    bool m_ready = false;
    bool m_failed = false;
    bool m_reaped = false;
};

/// A renderer started before any page is known, as the program takes longer to start than a nearby server to
/// send a page: the first web view takes it. The display provides one as a service when it is attached. The
/// program is stopped and waited for when it has waited `limit` for a view, when it ends by itself, and when
/// this goes.
class PageRenderer::Ahead {
public:
    /// Starts the program. If it cannot be started, there is none to take.
    explicit Ahead(std::chrono::milliseconds limit = std::chrono::minutes(1));
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    ~Ahead();

    /// The renderer, the first time, if it is still waiting. Main thread only.
    std::shared_ptr<PageRenderer> Take();
    /// Stops the program, off the main thread, if no view has taken it: the launcher has handed over, and a
    /// game may never show a page. A later view starts its own. Main thread only.
    void Dismiss();
    /// The waiting program's process, else 0.
    pid_t Id();

private:
    /// On the watcher: until the renderer is taken or this goes, with its own copy of the channel.
    void Watch(int channel, std::chrono::milliseconds limit);
    void Wake() const;

    std::mutex m_mutex;
    std::shared_ptr<PageRenderer> m_renderer;
    /// Wakes the watcher.
    int m_wake = -1;
    std::thread m_watcher;
};

}  // namespace Platform
