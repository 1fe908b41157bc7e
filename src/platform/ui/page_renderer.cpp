#include "platform/ui/page_renderer.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/log.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/services.h"
#include "platform/net/http_client.h"
#include "platform/net/little_endian.h"
#include "platform/ui/load_workers.h"
#include "platform/ui/page_fetcher.h"
#include "platform/ui/page_loading.h"
#include "platform/ui/renderer_process.h"

namespace Platform {
namespace {

using namespace PageProtocol;
using namespace PageLoading;

using namespace std::chrono_literals;

constexpr std::size_t mostFilesAtOnce = 32;
/// The page names style sheets, and those name pictures and further style sheets.
constexpr int roundsOfFiles = 2;
/// Longer than any transfer of a file may take.
constexpr auto noDeadline = std::chrono::hours(1);

}  // namespace

/// Where a load's worker leaves its paintings for the view. Any thread.
class PaintingShelf {
public:
    /// In place of the one that waits, if any.
    void Put(Painting painting) {
        std::optional<Painting> older;
        const std::lock_guard lock(m_mutex);
        older = std::exchange(m_waiting, std::move(painting));
    }
    /// Lets the one that waits go, if any, as a newer one is on its way.
    void Clear() {
        std::optional<Painting> older;
        const std::lock_guard lock(m_mutex);
        older.swap(m_waiting);
    }
    std::optional<Painting> Take() {
        const std::lock_guard lock(m_mutex);
        m_taken = m_taken || m_waiting;
        return std::exchange(m_waiting, std::nullopt);
    }
    bool Waits() const {
        const std::lock_guard lock(m_mutex);
        return m_waiting.has_value();
    }
    /// Whether a painting has been taken, or waits to be.
    bool HasGiven() const {
        const std::lock_guard lock(m_mutex);
        return m_taken || m_waiting;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<Painting> m_waiting;
    bool m_taken = false;
};

PageRenderer::Loading::Loading() : m_shelf(std::make_shared<PaintingShelf>()) {}

std::optional<Painting> PageRenderer::Loading::TakePainting() {
    return m_shelf->Take();
}

bool PageRenderer::Loading::HasPainting() const {
    return m_shelf->Waits();
}

/// The program and its channel, shared by the renderer and its worker, so that either may be the last.
class PageRenderer::Program : public RendererProcess {
public:
    /// Made before the worker starts, so that it can always report.
    struct Outcome {
        Files files;
        /// Empty unless it failed.
        std::string failure;
        /// The failure when there is no room to say more.
        std::string outOfMemory = "there is not enough memory for the page";
        /// It failed after an early painting had been left for the view, which the page then keeps.
        bool keepsEarlyPainting = false;
    };

    /// On the worker: the whole load, reported to `loading`.
    void Work(HttpClient& http, const Page& page, const std::weak_ptr<Loading>& loading, PaintingShelf& shelf,
              const std::shared_ptr<MainThread>& mainThread, const std::shared_ptr<Outcome>& outcome);

    /// For the two below.
    std::mutex mutex;
    /// A worker has it.
    bool working = false;
    /// The renderer has gone: whichever of it and the worker is the later reaps the program.
    bool gone = false;

private:
    /// Throws `std::runtime_error`, `Failure` if the program is to blame.
    /// Leaves each painting on `shelf`.
    void Load(const Page& page, HttpClient& http, Outcome& result, PaintingShelf& shelf);
    Answer Talk(const SharedRequest& request, const Room& room);
    /// Posts `task` once there is room for it, unless nobody waits any more.
    template <typename Task>
    void Report(const std::shared_ptr<MainThread>& mainThread, const Task& task) const;

    bool m_ready = false;
    bool m_failed = false;
};

std::filesystem::path PageRenderer::ProgramPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvi-page-renderer";
}

PageRenderer::PageRenderer() : m_program(std::make_shared<Program>()) {}

PageRenderer::~PageRenderer() {
    bool reap = false;
    {
        const std::lock_guard lock(m_program->mutex);
        m_program->gone = true;
        reap = !m_program->working;
    }
    // Wakes a worker that waits, for a fetch or for the program, which then stops the program itself.
    m_program->stopping.request_stop();
    if (!reap) return;
    // A process takes milliseconds to end, which no frame should wait for.
    try {
        std::thread([program = m_program] { program->Reap(); }).detach();
    } catch (const std::system_error&) {
        m_program->Reap();
    }
}

pid_t PageRenderer::Id() const {
    return m_program->id;
}

std::shared_ptr<PageRenderer::Loading> PageRenderer::Load(Page page) {
    auto loading = std::make_shared<Loading>();
    const std::shared_ptr<MainThread> mainThread = GetMainThread();
    {
        const std::lock_guard lock(m_program->mutex);
        if (m_program->working) {
            mainThread->Post([loading] { loading->Fail("the page renderer is busy with another page"); });
            return loading;
        }
        m_program->working = true;
    }
    try {
        HttpClient& http = GetHttpClient();
        GetServices().GetOrCreate<LoadWorkers>().Start(
            m_program->stopping,
            [program = m_program, &http, weak = std::weak_ptr(loading), shelf = loading->m_shelf, mainThread,
             page = std::move(page), outcome = std::make_shared<Program::Outcome>()] {
                program->Work(http, page, weak, *shelf, mainThread, outcome);
            });
    } catch (const std::exception& error) {
        {
            const std::lock_guard lock(m_program->mutex);
            m_program->working = false;
        }
        loading->Fail(fmt::format("the page cannot be loaded: {}", error.what()));
    }
    return loading;
}

void PageRenderer::Program::Work(HttpClient& http, const Page& page, const std::weak_ptr<Loading>& loading,
                                 PaintingShelf& shelf, const std::shared_ptr<MainThread>& mainThread,
                                 const std::shared_ptr<Outcome>& outcome) {
    // Seen in the system's lists of threads, and by a debugger.
    pthread_setname_np(pthread_self(), "page-loader");
    // Whatever it waits for on the channel then ends at once.
    const std::stop_callback wake(stopping.get_token(), [this] { shutdown(channel, SHUT_RDWR); });
    std::string& failure = outcome->failure;
    const auto fail = [&](const auto& reason) noexcept {
        try {
            failure = reason();
        } catch (...) {
            failure.swap(outcome->outOfMemory);
        }
    };
    // An exchange may have been cut short, after which the program can no longer be trusted.
    bool cutShort = false;
    try {
        if (m_failed) throw std::runtime_error("the page renderer has stopped");
        Load(page, http, *outcome, shelf);
    } catch (const Failure& error) {
        m_failed = true;
        // Once the view has gone, nobody waits for the reason.
        const bool closed = dynamic_cast<const Closed*>(&error) != nullptr && !stopping.stop_requested();
        fail([&] { return fmt::format("the page renderer {}; it {}", error.what(), Stop(closed)); });
    } catch (const Stopped& error) {
        cutShort = true;
        fail([&] { return std::string(error.what()); });
    } catch (const std::bad_alloc&) {
        cutShort = true;
        failure.swap(outcome->outOfMemory);
    } catch (const std::runtime_error& error) {
        fail([&] { return std::string(error.what()); });
    } catch (const std::exception& error) {
        cutShort = true;
        fail([&] { return std::string(error.what()); });
    } catch (...) {
        cutShort = true;
        fail([] { return std::string("the page cannot be loaded"); });
    }
    if (cutShort && !m_failed) {
        m_failed = true;
        Stop(false);
    }
    // A failure after an early painting has been left for the view leaves the page as that painting shows it.
    outcome->keepsEarlyPainting = !failure.empty() && shelf.HasGiven() && !stopping.stop_requested();
    m_log->Drain();
    m_log->EndPage();
    Report(mainThread, [loading, outcome] {
        const auto shown = loading.lock();
        if (!shown) return;
        if (outcome->keepsEarlyPainting) {
            Log::Warning("the page ends with its early painting: {}", outcome->failure);
            shown->files = std::move(outcome->files);
            return shown->Succeed();
        }
        if (!outcome->failure.empty()) return shown->Fail(outcome->failure);
        shown->files = std::move(outcome->files);
        shown->Succeed();
    });
    bool reap = false;
    {
        const std::lock_guard lock(mutex);
        working = false;
        reap = gone;
    }
    if (reap) Reap();
}

template <typename Task>
void PageRenderer::Program::Report(const std::shared_ptr<MainThread>& mainThread, const Task& task) const {
    for (;;) {
        try {
            mainThread->Post(task);
            return;
        } catch (const std::bad_alloc&) {
            if (stopping.stop_requested()) return;
            std::this_thread::sleep_for(10ms);
        }
    }
}

void PageRenderer::Program::Load(const Page& page, HttpClient& http, Outcome& result, PaintingShelf& shelf) {
    const std::stop_token stop = stopping.get_token();
    // However many files the program names, and however slowly they come.
    const Deadline end = Clock::now() + m_limits.load;
    const auto late = [&] {
        return std::runtime_error(fmt::format("the page took more than {}", Seconds(m_limits.load)));
    };
    const auto inTime = [&] {
        if (Clock::now() >= end) throw late();
    };
    const auto budget = std::make_shared<Budget>();
    Files& files = result.files;
    // What the page's files may come from: what the page's own address may reach.
    AddressSpace space = AddressSpace::Public;
    const auto cached = page.files.find(page.url);
    if (cached != page.files.end() && cached->second && MayReach(page.reach, cached->second) &&
        budget->Take(SizeOf(cached->second))) {
        // A page seen before comes with the files that it took then, as far as they fit, and may reach what
        // it could reach then.
        space = cached->second->space;
        files.insert(*cached);
        for (const auto& [url, body] : page.files) {
            if (url != page.url && MayReach(space, body) && budget->Take(SizeOf(body)))
                files.emplace(url, body);
        }
    } else {
        Fetcher fetcher(http, budget, stop, m_limits);
        fetcher.Start(page.url, largestDocument, page.reach, FileKind::Document, largestDocumentText);
        std::optional<Fetcher::Arrival> document = fetcher.Next(end);
        if (!document) throw late();
        if (!document->body) throw std::runtime_error(document->error);
        space = std::min(document->body->space, page.reach);
        files.emplace(page.url, std::move(document->body));
    }

    // A painting that still waits to be shown goes before room is made for a newer one, so that however long
    // the view takes to take them, it holds at most the one that it shows and one more.
    const Room room = [&shelf](std::size_t) {
        shelf.Clear();
        return std::vector<std::uint32_t>();
    };
    // An answer that the load can go on with: no refusal, and no files named when it was to paint.
    const auto ask = [&](const SharedRequest& request) {
        inTime();
        Answer answer = Talk(request, room);
        if (!answer.refusal.empty()) throw std::runtime_error(answer.refusal);
        if (request.final && !answer.painting)
            throw Failure("answered nonsense (files asked for when it was to paint)");
        return answer;
    };
    // The text shows soon after the page, whatever its files do.
    const Deadline firstPaint = Clock::now() + firstPaintWait;
    bool painted = false;
    for (int round = 0;; ++round) {
        SharedRequest request{.url = page.url,
                              .files = files,
                              .viewSize = page.viewSize,
                              .density = page.density,
                              .final = round >= roundsOfFiles};
        Answer answer = ask(request);
        if (answer.painting) {
            shelf.Put(std::move(*answer.painting));
            return;
        }

        Fetcher fetcher(http, budget, stop, m_limits);
        // Each address once, however often it is named, and none that the page has had already: the first
        // `mostFilesAtOnce` others.
        std::set<std::string_view> asked;
        for (const std::string& url : answer.missingFiles) {
            if (asked.size() == mostFilesAtOnce) break;
            if (files.contains(url) || !asked.insert(url).second) continue;
            const auto known = page.files.find(url);
            if (known == page.files.end()) {
                fetcher.Start(url, largestFile, space, FileKind::StyleSheetOrPicture, largestFileText);
            } else {
                const bool kept = MayReach(space, known->second) && budget->Take(SizeOf(known->second));
                files[url] = kept ? known->second : nullptr;
            }
        }
        // Once a painting has shown, a later one waits as long for the files of its own round.
        Deadline paintBy = painted ? Clock::now() + firstPaintWait : firstPaint;
        while (fetcher.Pending() > 0) {
            std::optional<Fetcher::Arrival> arrival = fetcher.Next(std::min(paintBy, end));
            if (arrival) {
                files[arrival->url] = std::move(arrival->body);
                continue;
            }
            request.files = files;
            request.final = true;
            Answer soon = ask(request);
            shelf.Put(std::move(*soon.painting));
            painted = true;
            paintBy = Clock::now() + noDeadline;
        }
    }
}

Answer PageRenderer::Program::Talk(const SharedRequest& request, const Room& room) {
    if (!m_ready) {
        const Received hello = ReadFrame(ready.size(), Clock::now() + m_limits.start,
                                         fmt::format("to start within {}", Seconds(m_limits.start)));
        if (AsText(hello.View()) != ready) throw Failure("started with something other than its greeting");
        m_ready = true;
    }
    const Deadline deadline = Clock::now() + m_limits.answer;
    Bytes head;
    Write(FrameRequest(request, head), deadline);
    const std::string awaited = fmt::format("to answer within {}", Seconds(m_limits.answer));
    std::uint8_t header[4];
    Read(header, sizeof header, deadline, awaited);
    // The answer is decoded as it is read, so that its bitmap's pixels go straight into their room, made once
    // the answer says that it paints and how large its bitmap is, and no copy of them is made.
    const auto length = ReadLittleEndian<std::uint32_t>(header);
    if (length > LargestAnswer(request))
        throw Failure(
            fmt::format("announced {} bytes, more than the {} allowed", length, LargestAnswer(request)));
    const Source source = [&](std::uint8_t* into, std::size_t most) {
        return ReadSome(into, most, deadline, awaited);
    };
    try {
        return DecodeAnswer(length, source, request, room);
    } catch (const Failure&) {
        throw;
    } catch (const Stopped&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw Failure(fmt::format("answered nonsense ({})", error.what()));
    }
}

PageRenderer::Ahead::Ahead(std::chrono::milliseconds limit) {
    try {
        m_renderer = std::make_shared<PageRenderer>();
    } catch (const std::runtime_error&) {
        return;  // a view that wants one tries again, and says why it cannot
    }
    m_wake = eventfd(0, EFD_CLOEXEC);
    const int channel = m_wake < 0 ? -1 : fcntl(m_renderer->m_program->channel, F_DUPFD_CLOEXEC, 0);
    if (channel < 0) {
        m_renderer.reset();  // without a watcher, a renderer that ends by itself would not be waited for
        return;
    }
    m_watcher = std::thread([this, channel, limit] { Watch(channel, limit); });
}

PageRenderer::Ahead::~Ahead() {
    if (m_watcher.joinable()) {
        Wake();
        m_watcher.join();
    }
    if (m_wake >= 0) close(m_wake);
}

std::shared_ptr<PageRenderer> PageRenderer::Ahead::Take() {
    std::shared_ptr<PageRenderer> renderer;
    {
        const std::lock_guard lock(m_mutex);
        renderer = std::move(m_renderer);
    }
    if (renderer) Wake();
    return renderer;
}

void PageRenderer::Ahead::Dismiss() {
    // Its end kills the program and has it waited for on a thread of its own.
    Take().reset();
}

void PageRenderer::Ahead::Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
}

pid_t PageRenderer::Ahead::Id() {
    const std::lock_guard lock(m_mutex);
    return m_renderer ? m_renderer->Id() : 0;
}

void PageRenderer::Ahead::Watch(int channel, std::chrono::milliseconds limit) {
    const Descriptor own{channel};
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        pollfd watched[] = {{.fd = channel, .events = POLLRDHUP}, {.fd = m_wake, .events = POLLIN}};
        const int ready = left > 0 ? poll(watched, 2, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 && watched[1].revents != 0) return;  // taken, or this goes
        break;  // the program has ended, or nobody wanted it in time
    }
    std::shared_ptr<PageRenderer> unwanted;
    {
        const std::lock_guard lock(m_mutex);
        unwanted = std::move(m_renderer);
    }
    // Stopped here, off the main thread; a view that asks now starts its own.
    unwanted.reset();
}

}  // namespace Platform