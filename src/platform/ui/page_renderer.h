// The page renderer program, started for one web view: it lays out and paints what the view shows, so that
// a page that crashes or hangs the layout code costs only that page. Main thread only; a load runs on a
// worker thread of its own and reports through `MainThread::Post`.
//
// The program lies beside the one that runs, and starts in namespaces of its own: it gets its channel, reads
// from /dev/null, writes its standard error into a pipe that the worker drains into the log (a line at a
// time, marked as its own and made printable, up to 64 KB a page), limits its own memory and processor time
// and dies with this process. Each answer must come within its `Limits`.
//
// The worker owns what it uses, so the renderer's end never waits for it: the worker sees the stop, ends
// the program and waits for it by itself. The engine's end stops and waits for the workers that are left,
// as they use its HTTP client.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/engine/operation.h"
#include "platform/ui/page_protocol.h"

namespace Platform {

class PaintingShelf;

class PageRenderer {
public:
    /// How far the default limits are stretched in a build with sanitizers, which only tests run: the
    /// program takes some ten times longer with ThreadSanitizer and four times with AddressSanitizer, and
    /// twice that again leaves room for a machine that other work keeps busy.
#if defined(__SANITIZE_THREAD__)
    static constexpr int slowdown = 20;
#elif defined(__SANITIZE_ADDRESS__)
    static constexpr int slowdown = 8;
#else
    static constexpr int slowdown = 1;
#endif

    /// What a renderer is allowed, fixed when it starts: the engine's services may hold other ones, else
    /// these are taken. A test that meets a limit provides its own, so that its verdict does not depend on
    /// how busy the machine is.
    struct Limits {
        /// For each answer.
        std::chrono::milliseconds answer = std::chrono::seconds(3) * slowdown;
        /// To load the program and find the fonts, before the first request.
        std::chrono::milliseconds start = std::chrono::seconds(15) * slowdown;
        /// For the whole load, from the page's fetch on: then it ends with what has shown. An answer under
        /// way then still has its own limit.
        std::chrono::milliseconds load = std::chrono::seconds(60) * slowdown;
        /// For each file, the page's own included, and for any stretch in which none of its bytes comes.
        std::chrono::milliseconds file = std::chrono::seconds(30) * slowdown;
        std::chrono::milliseconds fileStall = std::chrono::seconds(15) * slowdown;
    };
    /// What one page may hold of the launcher's memory: its document, style sheets and pictures together,
    /// counted as their bytes arrive. A file that would take a page past it is left out, as a file that
    /// cannot be had is.
    static constexpr std::size_t pageBudget = 24 << 20;
    static constexpr std::size_t largestDocument = 512 << 10, largestFile = 4 << 20;
    /// A document or style sheet is decoded to UTF-8 once it has come, which may make it up to three times as
    /// long (two bytes of GBK give three, and a byte that does not decode gives three): its text may be twice
    /// as long as its bytes may be, and counts in the budget in their place.
    static constexpr std::size_t largestDocumentText = 2 * largestDocument, largestFileText = 2 * largestFile;
    /// How long files may keep the page's text from showing: then it is painted with those at hand, and
    /// painted again once the rest have come or failed.
    static constexpr auto firstPaintWait = std::chrono::seconds(1);

    /// An empty body stands for a file that could not be had.
    using Files = PageProtocol::SharedFiles;

    struct Page {
        /// Escaped already.
        std::string url;
        /// What has been fetched before, by address. With the page's own address among them, they are sent
        /// with it; else each is taken from here when the page asks for it.
        Files files;
        /// In CSS pixels.
        Vector2 viewSize;
        /// Pixels to a CSS pixel.
        float density = 1;
        /// Where the page itself, and its redirects, may come from (`MayReach`, by the address connected
        /// to): as far as whoever named the page could reach. The page's files then come only from what the
        /// page's own address may reach, within this too.
        AddressSpace reach = AddressSpace::Local;
    };

    class Loading final : public Operation {
    public:
        Loading();

        /// The latest painting that has come and has not been taken, if any. While it runs, one with the
        /// files that had come by then; once it has succeeded, the whole page's, unless a later round failed
        /// after an early painting had come: the page then ends with that one, and no new painting. One that
        /// comes while another waits replaces it, and one on its way lets the waiting one go before room is
        /// made for its bitmap: so that the view holds at most the painting that it shows and one more,
        /// however long the main thread takes to take them.
        std::optional<PageProtocol::Painting> TakePainting();
        bool HasPainting() const;

        /// Set once it has succeeded: the files that the page took.
        Files files;

    private:
        friend class PageRenderer;

        /// Shared with the worker.
        std::shared_ptr<PaintingShelf> m_shelf;
    };

    /// Starts the program, with the limits in force. Throws `std::runtime_error` if it cannot be started.
    PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;
    /// Asks a load that runs to stop, and returns: the worker then stops the program and waits for it.
    /// Without a load, the program is stopped and waited for on a thread of its own.
    ~PageRenderer();

    /// Fetches the page unless it has it, has the program lay it out, fetches the files that the program asks
    /// for, in two rounds of at most 32 addresses (each fetched once, however often it is named), and has it
    /// paint the page; if files are still missing after `firstPaintWait`, it has a painting made with those
    /// at hand first. All of that happens on a worker, so that no step waits for a frame. Never done before
    /// the next frame. A file comes only from an address that the page's own may reach (`MayReach`), judged
    /// on each connection, redirects' included; one that may not is left out as a file that cannot be had is.
    /// It fails, with the reason, when a fetch of the page fails, when the page is refused, when memory runs
    /// out, when `Limits::load` passes, and when the program ends, stalls or answers anything that the
    /// request does not allow; the program is then stopped, and every later load fails. Once an early
    /// painting has come, a failure is logged as a warning instead, and the load succeeds with that painting.
    /// One load at a time: another while one runs fails.
    std::shared_ptr<Loading> Load(Page page);

    /// The program's process, until it has ended.
    pid_t Id() const;

    /// Where the program is looked for.
    static std::filesystem::path ProgramPath();

    class Ahead;

private:
    class Program;

    std::shared_ptr<Program> m_program;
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
