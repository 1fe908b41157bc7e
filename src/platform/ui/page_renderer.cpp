#include "platform/ui/page_renderer.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/services.h"
#include "platform/net/http_client.h"
#include "platform/net/little_endian.h"

namespace Platform {
namespace {

using namespace PageProtocol;

using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

constexpr int childChannel = 3;
/// Enough for most pages' bitmaps at once.
constexpr int channelBuffer = 4 << 20;

constexpr std::size_t mostFilesAtOnce = 32;
/// The page names style sheets, and those name pictures and further style sheets.
constexpr int roundsOfFiles = 2;
/// A file grows by pieces as large as what has come of it, within these; none of it is moved as it grows.
constexpr std::size_t smallestPiece = 16 << 10, largestPiece = 256 << 10;
/// Longer than any transfer of a file may take.
constexpr auto noDeadline = std::chrono::hours(1);

/// Closes whatever it holds when it goes.
struct Descriptor {
    ~Descriptor() {
        if (number >= 0) close(number);
    }
    int number = -1;
};

/// A spawn's file actions and attributes, and the release of both.
struct SpawnSetup {
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

/// Something that the program did wrong, after which it is stopped.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The program has closed its end, so it is most likely ending.
struct Closed : Failure {
    Closed() : Failure("closed its channel") {}
};

/// The view has gone, so nobody waits for the page any more.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("the view has gone") {}
};

Failure SystemError(const char* what, int error = errno) {
    return Failure(fmt::format("{}: {}", what, std::generic_category().message(error)));
}

/// A descriptor of the child's moved out of the way of those that the child's are moved to.
void MoveAbove(Descriptor& child, int lowest, const char* what) {
    if (child.number >= lowest) return;
    const int moved = fcntl(child.number, F_DUPFD_CLOEXEC, lowest);
    if (moved < 0) throw SystemError(fmt::format("the page renderer's {} cannot be moved", what).c_str());
    close(child.number);
    child.number = moved;
}

/// `line` as a terminal shows it: control characters, and bytes that are not UTF-8, as `\xHH`.
std::string Printable(std::string_view line) {
    std::string shown;
    shown.reserve(line.size());
    while (!line.empty()) {
        std::string_view rest = line;
        const char32_t character = TakeCodePoint(rest);
        const std::string_view taken = line.substr(0, line.size() - rest.size());
        line = rest;
        const bool control = character < 0x20 || (character >= 0x7F && character < 0xA0);
        if (!control && (character != U'\uFFFD' || taken.size() > 1)) {
            shown += taken;
            continue;
        }
        for (const char byte : taken) shown += fmt::format("\\x{:02x}", static_cast<unsigned char>(byte));
    }
    return shown;
}

/// What the program writes to its standard error, a pipe of its own: the launcher's log takes it a line at a
/// time, marked as the program's and made printable, up to `mostLogged` a page, and counts and drops the
/// rest. Whoever has the program uses it: its worker, or whoever reaps it. Nothing of it throws: a line for
/// which there is no memory is dropped.
class ProgramLog {
public:
    /// Of a page's log, in the launcher's, marks included.
    static constexpr std::size_t mostLogged = 64 << 10;

    /// Takes the pipe's end, which does not block.
    explicit ProgramLog(int pipe) : m_pipe(pipe) { m_line.reserve(longestLine); }
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;
    ~ProgramLog() {
        if (m_pipe >= 0) close(m_pipe);
    }

    /// To be polled beside the channel: -1 once the program has closed its end.
    int Descriptor() const { return m_pipe; }

    /// Takes what has come, up to a bound, so that a program that writes without end holds up nothing.
    void Drain() noexcept {
        constexpr int mostReads = 64;
        char bytes[16 << 10];
        for (int reads = 0; m_pipe >= 0 && reads < mostReads; ++reads) {
            const ssize_t got = read(m_pipe, bytes, sizeof bytes);
            if (got > 0) {
                Take({bytes, static_cast<std::size_t>(got)});
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) return;
            close(std::exchange(m_pipe, -1));  // the program has ended
        }
    }

    /// Once a page is done: logs the line begun, and how much was dropped, and gives the next page the whole
    /// of `mostLogged`.
    void EndPage() noexcept {
        Emit();
        try {
            if (m_dropped > 0)
                Log::Warning(
                    "the page renderer wrote {} bytes more to its log than a page may; they were dropped",
                    m_dropped);
        } catch (const std::exception&) {
        }
        m_logged = m_dropped = 0;
        m_full = false;
    }

private:
    /// Lines longer than this are logged in pieces.
    static constexpr std::size_t longestLine = 4 << 10;

    void Take(std::string_view bytes) noexcept {
        for (const char byte : bytes) {
            if (m_full) {
                ++m_dropped;
            } else if (byte == '\n') {
                Emit();
            } else {
                m_line += byte;
                if (m_line.size() >= longestLine) Emit();
            }
        }
    }

    void Emit() noexcept {
        if (m_line.empty()) return;
        try {
            const std::string message = "page renderer: " + Printable(m_line);
            if (m_logged + message.size() > mostLogged) {
                m_full = true;
                m_dropped += m_line.size();
            } else {
                m_logged += message.size();
                Log::Info("{}", message);
            }
        } catch (const std::exception&) {
            m_dropped += m_line.size();
        }
        m_line.clear();  // keeps its room, so that taking a line never needs memory
    }

    int m_pipe;
    /// As it came, at most `longestLine`.
    std::string m_line;
    std::size_t m_logged = 0, m_dropped = 0;
    /// Whether the page has had its share, so that all else is dropped.
    bool m_full = false;
};

/// A child that has not been waited for, so that its number is still its own.
void KillAndWait(pid_t id) {
    kill(id, SIGKILL);
    while (waitpid(id, nullptr, 0) < 0 && errno == EINTR) {
    }
}

/// The launcher's environment, down to what finding fonts needs, the clock's zone, and in the sanitizers'
/// builds their options: the rest (addresses, tokens, the display) is nothing for a page to see.
std::vector<std::string> RendererEnvironment() {
    static constexpr std::string_view kept[] = {
        "HOME",
        "XDG_CONFIG_HOME",
        "XDG_CACHE_HOME",
        "XDG_DATA_HOME",
        "FONTCONFIG_FILE",
        "FONTCONFIG_PATH",
        "FONTCONFIG_SYSROOT",
        "FC_LANG",
        "LANG",
        "LC_ALL",
        "LC_CTYPE",
        "TZ",
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        "ASAN_OPTIONS",
        "UBSAN_OPTIONS",
        "TSAN_OPTIONS",
#endif
    };
    std::vector<std::string> variables;
    for (const std::string_view name : kept) {
        if (const char* const value = std::getenv(std::string(name).c_str()))
            variables.push_back(fmt::format("{}={}", name, value));
    }
    return variables;
}

std::string HowItEnded(int status) {
    if (!WIFSIGNALED(status)) return fmt::format("ended with status {}", WEXITSTATUS(status));
    const char* const name = sigdescr_np(WTERMSIG(status));
    return fmt::format("ended by signal {} ({})", WTERMSIG(status), name ? name : "unknown");
}

/// "3 s", "0.5 s".
std::string Seconds(std::chrono::milliseconds time) {
    return fmt::format("{:g} s", std::chrono::duration<double>(time).count());
}

std::size_t SizeOf(const std::shared_ptr<const FileBody>& body) {
    return body ? body->size : 0;
}

/// A file that could not be had holds nothing of anybody's.
bool MayReach(AddressSpace from, const std::shared_ptr<const FileBody>& body) {
    return !body || MayReach(from, body->space);
}

/// What a page's files may still take of `PageRenderer::pageBudget`. Any thread.
class Budget {
public:
    bool Take(std::size_t bytes) {
        std::size_t left = m_left.load();
        do {
            if (bytes > left) return false;
        } while (!m_left.compare_exchange_weak(left, left - bytes));
        return true;
    }
    void Give(std::size_t bytes) { m_left += bytes; }

private:
    std::atomic<std::size_t> m_left{PageRenderer::pageBudget};
};

/// A file as its bytes arrive, on the HTTP client's thread. The room made for them is charged to the page's
/// budget; a file that would pass it, or `largest`, ends its transfer.
class Incoming {
public:
    Incoming(std::size_t largest, std::shared_ptr<Budget> budget)
        : m_largest(largest), m_budget(std::move(budget)) {}

    void Add(ByteView piece) {
        if (piece.size() > m_largest - m_body->size)
            throw std::runtime_error(fmt::format("The file is longer than {} bytes", m_largest));
        while (!piece.empty()) {
            std::vector<Bytes>& pieces = m_body->pieces;
            if (pieces.empty() || pieces.back().size() == pieces.back().capacity()) {
                const std::size_t room =
                    std::min(std::clamp(m_body->size, smallestPiece, largestPiece), m_largest - m_body->size);
                if (!m_budget->Take(room)) {
                    // What it took goes back at once, for the files that are still coming.
                    Drop();
                    throw std::runtime_error(fmt::format("The page's files would take more than {} MB",
                                                         PageRenderer::pageBudget >> 20));
                }
                m_charged += room;
                pieces.emplace_back().reserve(room);
            }
            Bytes& last = pieces.back();
            const std::size_t taken = std::min(piece.size(), last.capacity() - last.size());
            last.insert(last.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(taken));
            m_body->size += taken;
            piece = piece.subspan(taken);
        }
    }

    /// Once its transfer has ended: the file, sent from `space`, or nothing for one that failed, whose room
    /// goes back to the budget.
    std::shared_ptr<const FileBody> Take(bool failed, AddressSpace space) {
        if (failed) {
            Drop();
            return nullptr;
        }
        m_body->space = space;
        return std::move(m_body);
    }

private:
    void Drop() {
        m_budget->Give(std::exchange(m_charged, 0));
        m_body->pieces = {};
        m_body->size = 0;
    }

    std::shared_ptr<FileBody> m_body = std::make_shared<FileBody>();
    std::size_t m_largest;
    std::size_t m_charged = 0;
    std::shared_ptr<Budget> m_budget;
};

/// Files fetched at once, each handed over as it comes, over connections of their own, so that a page's
/// server cannot spoil one that the launcher's other exchanges reuse. On the worker; the transfers end when
/// it is stopped, and when this goes.
class Fetcher {
public:
    struct Arrival {
        std::string url;
        /// Nothing for a file that could not be had.
        std::shared_ptr<const FileBody> body;
        std::string error;
    };

    Fetcher(HttpClient& http, std::shared_ptr<Budget> budget, std::stop_token stop,
            const PageRenderer::Limits& limits)
        : m_http(http), m_budget(std::move(budget)), m_stop(std::move(stop)), m_limits(limits) {}
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;
    ~Fetcher() { m_cancel.request_stop(); }

    /// Only from addresses that `reach` allows.
    void Start(const std::string& url, std::size_t largest, AddressSpace reach) {
        auto incoming = std::make_shared<Incoming>(largest, m_budget);
        std::size_t slot = 0;
        {
            const std::lock_guard lock(m_mailbox->mutex);
            slot = m_mailbox->slots.size();
            m_mailbox->slots.emplace_back();
        }
        ++m_pending;
        // The completion makes no room of its own, so that its news cannot be lost for want of memory.
        m_http.Send(
            {.url = url,
             .timeout = m_limits.file,
             .stallTimeout = m_limits.fileStall,
             .reach = reach,
             .ownConnection = true,
             .onBody = [incoming](int /*status*/, ByteView piece) { incoming->Add(piece); }},
            [mailbox = m_mailbox, slot, incoming](HttpReply reply) {
                const std::lock_guard lock(mailbox->mutex);
                Slot& done = mailbox->slots[slot];
                done.error = std::move(reply.error);
                done.address = std::move(reply.address);
                done.incoming = incoming;
                mailbox->arrived.notify_all();
            },
            m_cancel.get_token());
        m_urls.push_back(url);
    }

    std::size_t Pending() const { return m_pending; }

    /// The next file that has come or failed, or nothing if none has by `until`. Throws `Stopped`.
    std::optional<Arrival> Next(Deadline until) {
        std::unique_lock lock(m_mailbox->mutex);
        const auto slots = std::ref(m_mailbox->slots);
        std::size_t found = 0;
        const auto came = [&] {
            for (found = 0; found < slots.get().size(); ++found) {
                const Slot& slot = slots.get()[found];
                if (slot.incoming && !slot.taken) return true;
            }
            return false;
        };
        m_mailbox->arrived.wait_until(lock, m_stop, until, came);
        if (m_stop.stop_requested()) throw Stopped();
        if (found == slots.get().size()) return std::nullopt;
        Slot& slot = slots.get()[found];
        slot.taken = true;
        --m_pending;
        const bool failed = !slot.error.empty();
        return Arrival{.url = m_urls.at(found),
                       .body = slot.incoming->Take(failed, SpaceOf(slot.address)),
                       .error = std::move(slot.error)};
    }

private:
    struct Slot {
        std::shared_ptr<Incoming> incoming;
        std::string error;
        /// Of the server that sent it.
        std::string address;
        bool taken = false;
    };
    /// Ends the transfers when the worker is stopped.
    struct Cancel {
        void operator()() const { source->request_stop(); }
        std::stop_source* source;
    };
    struct Mailbox {
        std::mutex mutex;
        std::condition_variable_any arrived;
        /// Their places do not move as more are added.
        std::deque<Slot> slots;
    };

    HttpClient& m_http;
    std::shared_ptr<Budget> m_budget;
    std::stop_token m_stop;
    const PageRenderer::Limits& m_limits;
    std::stop_source m_cancel;
    std::stop_callback<Cancel> m_cancelled{m_stop, Cancel{&m_cancel}};
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
    std::vector<std::string> m_urls;
    std::size_t m_pending = 0;
};

/// The workers of all renderers, which the engine's end stops and waits for, as they use its HTTP client: it
/// is made after the client, so it ends before it.
class LoadWorkers {
public:
    LoadWorkers() = default;
    LoadWorkers(const LoadWorkers&) = delete;
    LoadWorkers& operator=(const LoadWorkers&) = delete;
    ~LoadWorkers() {
        std::unique_lock lock(m_tally->mutex);
        for (std::stop_source& stop : m_tally->running) stop.request_stop();
        m_tally->ended.wait(lock, [&] { return m_tally->running.empty(); });
    }

    /// Runs `work`, which must not throw, on a thread of its own that `stop` asks to end.
    void Start(std::stop_source stop, std::function<void()> work) {
        std::list<std::stop_source>::iterator entry;
        {
            const std::lock_guard lock(m_tally->mutex);
            entry = m_tally->running.insert(m_tally->running.end(), std::move(stop));
        }
        try {
            std::thread([tally = m_tally, entry, work = std::move(work)]() mutable {
                work();
                work = nullptr;  // what it holds goes before the engine may end
                const std::lock_guard lock(tally->mutex);
                tally->running.erase(entry);
                tally->ended.notify_all();
            }).detach();
        } catch (...) {
            const std::lock_guard lock(m_tally->mutex);
            m_tally->running.erase(entry);
            throw;
        }
    }

private:
    struct Tally {
        std::mutex mutex;
        std::condition_variable ended;
        std::list<std::stop_source> running;
    };

    std::shared_ptr<Tally> m_tally = std::make_shared<Tally>();
};

/// An answer as it came, in room that is filled as its bytes arrive.
struct Received {
    ByteView View() const { return {bytes.get(), size}; }

    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

}  // namespace

/// The program and its channel, shared by the renderer and its worker, so that either may be the last.
class PageRenderer::Program {
public:
    /// Made before the worker starts, so that it can always report.
    struct Outcome {
        Painting painting;
        Files files;
        /// Empty unless it failed.
        std::string failure;
        /// The failure when there is no room to say more.
        std::string outOfMemory = "there is not enough memory for the page";
        /// It failed after an early painting had gone to the view, which the page then keeps.
        bool keepsEarlyPainting = false;
    };

    /// Throws `std::runtime_error` if it cannot be started.
    Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { close(channel); }

    /// On the worker: the whole load, reported to `loading`.
    void Work(HttpClient& http, const Page& page, const std::weak_ptr<Loading>& loading,
              const std::shared_ptr<MainThread>& mainThread, const std::shared_ptr<Outcome>& outcome);
    /// Kills it unless it has ended already, and waits for it; then logs what it wrote last.
    void Reap() {
        if (!m_reaped) KillAndWait(id);
        m_reaped = true;
        m_log->Drain();
        m_log->EndPage();
    }

    pid_t id = 0;
    int channel = -1;
    std::stop_source stopping;
    /// For the two below.
    std::mutex mutex;
    /// A worker has it.
    bool working = false;
    /// The renderer has gone: whichever of it and the worker is the later reaps the program.
    bool gone = false;

private:
    /// Throws `std::runtime_error`, `Failure` if the program is to blame.
    void Load(const Page& page, HttpClient& http, Outcome& result,
              const std::function<void(Painting)>& early);
    Answer Talk(const SharedRequest& request);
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
    /// Posts `task` once there is room for it, unless nobody waits any more.
    template <typename Task>
    void Report(const std::shared_ptr<MainThread>& mainThread, const Task& task) const;

    const Limits m_limits = GetServices().GetOrCreate<Limits>();
    // The worker's, or the last one's to hold it.
    std::unique_ptr<ProgramLog> m_log;
    bool m_ready = false;
    bool m_failed = false;
    bool m_reaped = false;
};

std::filesystem::path PageRenderer::ProgramPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvi-page-renderer";
}

PageRenderer::PageRenderer() : m_program(std::make_shared<Program>()) {}

PageRenderer::Program::Program() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw SystemError("the page renderer's channel cannot be made");
    Descriptor own{ends[0]}, child{ends[1]};
    // Its standard error is a pipe of its own, which it can only write: nothing of the launcher's terminal or
    // log reaches it.
    if (pipe2(ends, O_CLOEXEC) != 0) throw SystemError("the page renderer's log cannot be made");
    Descriptor logged{ends[0]}, childLog{ends[1]};
    MoveAbove(child, childChannel + 1, "channel");
    MoveAbove(childLog, childChannel + 1, "log");
    if (fcntl(own.number, F_SETFL, O_NONBLOCK) != 0) throw SystemError("the page renderer's channel");
    if (fcntl(logged.number, F_SETFL, O_NONBLOCK) != 0) throw SystemError("the page renderer's log");
    m_log = std::make_unique<ProgramLog>(logged.number);
    logged.number = -1;
    for (const int end : {own.number, child.number}) {
        setsockopt(end, SOL_SOCKET, SO_SNDBUF, &channelBuffer, sizeof channelBuffer);
        setsockopt(end, SOL_SOCKET, SO_RCVBUF, &channelBuffer, sizeof channelBuffer);
    }

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, child.number, childChannel);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, childLog.number, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, childChannel + 1);
    // Out of every folder of the player's, the one that the launcher was started from included.
    posix_spawn_file_actions_addchdir_np(&setup.actions, "/");
    // It starts with every signal at its default and none blocked, whatever this thread has arranged.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = ProgramPath().string();
    std::string parent = std::to_string(getpid());
    char* const arguments[] = {program.data(), parent.data(), nullptr};
    std::vector<std::string> variables = RendererEnvironment();
    std::vector<char*> environment;
    environment.reserve(variables.size() + 1);
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    const int error =
        posix_spawn(&id, program.c_str(), &setup.actions, &setup.attributes, arguments, environment.data());
    if (error != 0) {
        id = 0;
        throw SystemError(fmt::format("{} cannot be started", program).c_str(), error);
    }
    channel = std::exchange(own.number, -1);
}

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
            m_program->stopping, [program = m_program, &http, weak = std::weak_ptr(loading), mainThread,
                                  page = std::move(page), outcome = std::make_shared<Program::Outcome>()] {
                program->Work(http, page, weak, mainThread, outcome);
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
                                 const std::shared_ptr<MainThread>& mainThread,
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
    // A failure after an early painting has gone to the view leaves the page as that painting shows it.
    bool paintedEarly = false;
    try {
        if (m_failed) throw std::runtime_error("the page renderer has stopped");
        Load(page, http, *outcome, [&](Painting painting) {
            // Nothing is lost if it cannot be shown: the page is painted again.
            try {
                auto early = std::make_shared<Painting>(std::move(painting));
                mainThread->Post([loading, early] {
                    const auto shown = loading.lock();
                    if (!shown || shown->IsDone()) return;
                    shown->painting = std::move(*early);
                    ++shown->paintings;
                });
                paintedEarly = true;
            } catch (const std::bad_alloc&) {
            }
        });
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
    outcome->keepsEarlyPainting = paintedEarly && !failure.empty() && !stopping.stop_requested();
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
        shown->painting = std::move(outcome->painting);
        shown->files = std::move(outcome->files);
        ++shown->paintings;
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

void PageRenderer::Program::Load(const Page& page, HttpClient& http, Outcome& result,
                                 const std::function<void(Painting)>& early) {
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
    if (cached != page.files.end() && cached->second && budget->Take(SizeOf(cached->second))) {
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
        fetcher.Start(page.url, largestDocument, AddressSpace::Local);
        std::optional<Fetcher::Arrival> document = fetcher.Next(end);
        if (!document) throw late();
        if (!document->body) throw std::runtime_error(document->error);
        space = document->body->space;
        files.emplace(page.url, std::move(document->body));
    }

    // An answer that the load can go on with: no refusal, and no files named when it was to paint.
    const auto ask = [&](const SharedRequest& request) {
        inTime();
        Answer answer = Talk(request);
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
            result.painting = std::move(*answer.painting);
            return;
        }

        Fetcher fetcher(http, budget, stop, m_limits);
        const std::size_t asked = std::min(answer.missingFiles.size(), mostFilesAtOnce);
        for (const std::string& url : std::span(answer.missingFiles).first(asked)) {
            const auto known = page.files.find(url);
            if (known == page.files.end()) {
                fetcher.Start(url, largestFile, space);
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
            early(std::move(*soon.painting));
            painted = true;
            paintBy = Clock::now() + noDeadline;
        }
    }
}

Answer PageRenderer::Program::Talk(const SharedRequest& request) {
    if (!m_ready) {
        const Received hello = ReadFrame(ready.size(), Clock::now() + m_limits.start,
                                         fmt::format("to start within {}", Seconds(m_limits.start)));
        if (AsText(hello.View()) != ready) throw Failure("started with something other than its greeting");
        m_ready = true;
    }
    const Deadline deadline = Clock::now() + m_limits.answer;
    Bytes head;
    Write(FrameRequest(request, head), deadline);
    // Room for a bitmap as high as the view, written to while the program paints.
    const float rows = std::clamp(std::ceil(request.viewSize.y * request.density), 1.0F,
                                  static_cast<float>(MostRows(BitmapWidth(request))));
    std::vector<std::uint32_t> room(static_cast<std::size_t>(BitmapWidth(request)) *
                                    static_cast<std::size_t>(rows));
    const std::string awaited = fmt::format("to answer within {}", Seconds(m_limits.answer));
    std::uint8_t header[4];
    Read(header, sizeof header, deadline, awaited);
    // The answer is decoded as it is read, so that its bitmap's pixels go straight into their room and no
    // copy of them is made.
    const auto length = ReadLittleEndian<std::uint32_t>(header);
    if (length > LargestAnswer(request))
        throw Failure(
            fmt::format("announced {} bytes, more than the {} allowed", length, LargestAnswer(request)));
    const Source source = [&](std::uint8_t* into, std::size_t most) {
        return ReadSome(into, most, deadline, awaited);
    };
    try {
        return DecodeAnswer(length, source, request, std::move(room));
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

void PageRenderer::Program::WaitUntilReadable(Deadline deadline, const std::string& awaited) const {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) throw Failure(fmt::format("failed {}", awaited));
        pollfd polled[] = {{.fd = channel, .events = POLLIN}, {.fd = m_log->Descriptor(), .events = POLLIN}};
        const int ready = poll(polled, 2, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) throw SystemError("cannot be heard");
        if (ready <= 0) continue;
        if (polled[1].revents != 0) m_log->Drain();
        if (polled[0].revents != 0) return;
    }
}

void PageRenderer::Program::Write(std::vector<ByteView> pieces, Deadline deadline) const {
    std::vector<iovec> batch;
    batch.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
    for (std::size_t next = 0; next < pieces.size();) {
        if (stopping.stop_requested()) throw Stopped();
        batch.clear();
        for (std::size_t i = next; i < pieces.size() && batch.size() < IOV_MAX; ++i)
            batch.push_back({const_cast<std::uint8_t*>(pieces[i].data()), pieces[i].size()});
        msghdr message{};
        message.msg_iov = batch.data();
        message.msg_iovlen = batch.size();
        const ssize_t sent = sendmsg(channel, &message, MSG_NOSIGNAL);
        if (sent >= 0) {
            auto left = static_cast<std::size_t>(sent);
            for (; next < pieces.size() && left >= pieces[next].size(); ++next) left -= pieces[next].size();
            if (left > 0) pieces[next] = pieces[next].subspan(left);
            continue;
        }
        if (errno == EINTR) continue;
        if (stopping.stop_requested()) throw Stopped();
        if (errno != EAGAIN) throw Failure("stopped reading its request");
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd polled[] = {{.fd = channel, .events = POLLOUT}, {.fd = m_log->Descriptor(), .events = POLLIN}};
        if (left <= 0 || poll(polled, 2, static_cast<int>(left)) == 0)
            throw Failure(fmt::format("failed to read its request within {}", Seconds(m_limits.answer)));
        if (polled[1].revents != 0) m_log->Drain();
    }
}

std::size_t PageRenderer::Program::ReadSome(std::uint8_t* into, std::size_t most, Deadline deadline,
                                            const std::string& awaited) const {
    for (;;) {
        if (stopping.stop_requested()) throw Stopped();
        WaitUntilReadable(deadline, awaited);
        const ssize_t got = recv(channel, into, most, 0);
        if (got == 0) {
            if (stopping.stop_requested()) throw Stopped();
            throw Closed();
        }
        if (got > 0) return static_cast<std::size_t>(got);
        if (errno != EINTR && errno != EAGAIN) throw SystemError("cannot be heard");
    }
}

void PageRenderer::Program::Read(std::uint8_t* into, std::size_t count, Deadline deadline,
                                 const std::string& awaited) const {
    for (std::size_t done = 0; done < count;) done += ReadSome(into + done, count - done, deadline, awaited);
}

Received PageRenderer::Program::ReadFrame(std::size_t largest, Deadline deadline,
                                          const std::string& awaited) const {
    std::uint8_t header[4];
    Read(header, sizeof header, deadline, awaited);
    // The length is checked before the room for the body is made. That room takes memory only as the body
    // fills it.
    const auto length = ReadLittleEndian<std::uint32_t>(header);
    if (length > largest)
        throw Failure(fmt::format("announced {} bytes, more than the {} allowed", length, largest));
    Received frame{.bytes = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[length]), .size = length};
    Read(frame.bytes.get(), frame.size, deadline, awaited);
    return frame;
}

std::string PageRenderer::Program::Stop(bool ending) {
    if (m_reaped) return "had ended";
    int status = 0;
    // A program that closes its channel as it dies needs a moment more before it can be waited for.
    const auto grace = Clock::now() + std::chrono::milliseconds(ending ? 200 : 0);
    for (;;) {
        if (waitpid(id, &status, WNOHANG) == id) {
            m_reaped = true;
            return HowItEnded(status);
        }
        if (Clock::now() >= grace || stopping.stop_requested()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Reap();
    return "was stopped";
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
