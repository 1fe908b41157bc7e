#include "platform/ui/page_renderer.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/engine/main_thread.h"
#include "platform/net/http_client.h"
#include "platform/net/little_endian.h"

namespace Platform {
namespace {

using namespace PageProtocol;

using namespace std::chrono_literals;

constexpr int childChannel = 3;
/// Enough for most pages' bitmaps at once.
constexpr int channelBuffer = 4 << 20;

constexpr std::size_t largestDocument = 512 << 10;
constexpr std::size_t largestFile = 4 << 20;
constexpr std::size_t mostFilesAtOnce = 32;
/// The page names style sheets, and those name pictures and further style sheets.
constexpr int roundsOfFiles = 2;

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

Failure SystemError(const char* what, int error = errno) {
    return Failure(fmt::format("{}: {}", what, std::generic_category().message(error)));
}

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

}  // namespace

std::filesystem::path PageRenderer::ProgramPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvi-page-renderer";
}

PageRenderer::PageRenderer() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw SystemError("the page renderer's channel cannot be made");
    Descriptor own{ends[0]}, child{ends[1]};
    // Out of the way of the descriptors that the child's are moved to.
    if (child.number <= childChannel) {
        const int moved = fcntl(child.number, F_DUPFD_CLOEXEC, childChannel + 1);
        if (moved < 0) throw SystemError("the page renderer's channel cannot be moved");
        close(child.number);
        child.number = moved;
    }
    if (fcntl(own.number, F_SETFL, O_NONBLOCK) != 0) throw SystemError("the page renderer's channel");
    for (const int end : {own.number, child.number}) {
        setsockopt(end, SOL_SOCKET, SO_SNDBUF, &channelBuffer, sizeof channelBuffer);
        setsockopt(end, SOL_SOCKET, SO_RCVBUF, &channelBuffer, sizeof channelBuffer);
    }

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, child.number, childChannel);
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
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
        posix_spawn(&m_id, program.c_str(), &setup.actions, &setup.attributes, arguments, environment.data());
    if (error != 0) {
        m_id = 0;
        throw SystemError(fmt::format("{} cannot be started", program).c_str(), error);
    }
    m_channel = std::exchange(own.number, -1);
}

PageRenderer::~PageRenderer() {
    // Wakes a worker that waits, for a fetch or for the program, which then stops the program itself.
    m_stopping.request_stop();
    shutdown(m_channel, SHUT_RDWR);
    if (m_worker.joinable()) m_worker.join();
    close(m_channel);
    if (m_reaped) return;
    // A process takes milliseconds to end, which no frame should wait for.
    try {
        std::thread(KillAndWait, m_id).detach();
    } catch (const std::system_error&) {
        KillAndWait(m_id);
    }
}

std::shared_ptr<PageRenderer::Loading> PageRenderer::Load(Page page) {
    if (m_worker.joinable()) m_worker.join();
    m_http = &GetHttpClient();
    auto loading = std::make_shared<Loading>();
    m_worker = std::thread([this, weak = std::weak_ptr(loading), mainThread = GetMainThread(),
                            page = std::move(page)]() mutable {
        auto result = std::make_shared<Loading>();
        std::string failure;
        try {
            if (m_failed) throw std::runtime_error("the page renderer has stopped");
            LoadOnWorker(page, *result);
        } catch (const Failure& error) {
            m_failed = true;
            // Once the view has gone, nobody waits for the reason.
            const bool closed =
                dynamic_cast<const Closed*>(&error) != nullptr && !m_stopping.stop_requested();
            const std::string ending = Stop(closed);
            failure = fmt::format("the page renderer {}; it {}", error.what(), ending);
        } catch (const std::runtime_error& error) {
            failure = error.what();
        }
        mainThread->Post([weak, result = std::move(result), failure = std::move(failure)] {
            const auto loading = weak.lock();
            if (!loading) return;
            if (!failure.empty()) return loading->Fail(failure);
            loading->painting = std::move(result->painting);
            loading->files = std::move(result->files);
            loading->Succeed();
        });
    });
    return loading;
}

void PageRenderer::LoadOnWorker(const Page& page, Loading& result) {
    Files& files = result.files;
    files = page.files;
    if (!files.contains(page.url)) {
        HttpReply reply = std::move(Fetch({{page.url, largestDocument}}).front());
        if (!reply.Succeeded()) throw std::runtime_error(reply.error);
        files[page.url] = std::move(reply.body);
    }
    for (int round = 0;; ++round) {
        Request request{.url = page.url,
                        .files = files,
                        .viewSize = page.viewSize,
                        .density = page.density,
                        .final = round >= roundsOfFiles};
        Answer answer = Talk(request);
        if (!answer.refusal.empty()) throw std::runtime_error(answer.refusal);
        if (answer.painting) {
            result.painting = std::move(*answer.painting);
            return;
        }
        std::vector<std::pair<std::string, std::size_t>> wanted;
        for (const std::string& file : answer.missingFiles) {
            if (wanted.size() < mostFilesAtOnce) wanted.emplace_back(file, largestFile);
        }
        const std::vector<HttpReply> replies = Fetch(wanted);
        for (std::size_t i = 0; i < wanted.size(); ++i)
            files[wanted[i].first] = replies[i].Succeeded() ? replies[i].body : Bytes();
    }
}

std::vector<HttpReply> PageRenderer::Fetch(const std::vector<std::pair<std::string, std::size_t>>& wanted) {
    std::vector<HttpQuery> queries;
    queries.reserve(wanted.size());
    for (const auto& [url, largest] : wanted)
        queries.push_back({.url = url, .timeout = 30s, .stallTimeout = 15s, .maxBodySize = largest});
    std::vector<HttpReply> replies = m_http->FetchAll(std::move(queries), m_stopping.get_token());
    if (m_stopping.stop_requested()) throw std::runtime_error("the view has gone");
    return replies;
}

Answer PageRenderer::Talk(const Request& request) {
    if (!m_ready) {
        const Bytes hello = ReadFrame(ready.size(), std::chrono::steady_clock::now() + startLimit,
                                      fmt::format("to start within {} s", startLimit.count()));
        if (AsText(hello) != ready) throw Failure("started with something other than its greeting");
        m_ready = true;
    }
    const Deadline deadline = std::chrono::steady_clock::now() + answerLimit;
    Write(Frame(EncodeRequest(request)), deadline);
    // Room for a bitmap as high as the view, written to while the program paints.
    const float rows =
        std::clamp(std::ceil(request.viewSize.y * request.density), 1.0F, float{Picture::maxSide});
    std::vector<std::uint32_t> room(static_cast<std::size_t>(BitmapWidth(request)) *
                                    static_cast<std::size_t>(rows));
    const Bytes answer = ReadFrame(LargestAnswer(request), deadline,
                                   fmt::format("to answer within {} s", answerLimit.count()));
    try {
        return DecodeAnswer(answer, request, std::move(room));
    } catch (const std::exception& error) {
        throw Failure(fmt::format("answered nonsense ({})", error.what()));
    }
}

void PageRenderer::WaitUntilReadable(Deadline deadline, const std::string& awaited) const {
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) throw Failure(fmt::format("failed {}", awaited));
        pollfd channel{.fd = m_channel, .events = POLLIN};
        const int ready = poll(&channel, 1, static_cast<int>(left));
        if (ready > 0) return;
        if (ready < 0 && errno != EINTR) throw SystemError("cannot be heard");
    }
}

void PageRenderer::Write(ByteView bytes, Deadline deadline) const {
    while (!bytes.empty()) {
        const ssize_t sent = send(m_channel, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN) throw Failure("stopped reading its request");
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd channel{.fd = m_channel, .events = POLLOUT};
        if (left <= 0 || poll(&channel, 1, static_cast<int>(left)) == 0)
            throw Failure(fmt::format("failed to read its request within {} s", answerLimit.count()));
    }
}

Bytes PageRenderer::ReadFrame(std::size_t largest, Deadline deadline, const std::string& awaited) const {
    Bytes frame(4);
    std::size_t filled = 0;
    bool sized = false;
    while (filled < frame.size()) {
        WaitUntilReadable(deadline, awaited);
        const ssize_t got = recv(m_channel, frame.data() + filled, frame.size() - filled, 0);
        if (got == 0) throw Closed();
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw SystemError("cannot be heard");
        }
        filled += static_cast<std::size_t>(got);
        if (!sized && filled == 4) {
            // The length is checked before the room for the body is made.
            const auto length = ReadLittleEndian<std::uint32_t>(frame);
            if (length > largest)
                throw Failure(fmt::format("announced {} bytes, more than the {} allowed", length, largest));
            sized = true;
            frame.assign(length, 0);
            filled = 0;
        }
    }
    return frame;
}

std::string PageRenderer::Stop(bool ending) {
    if (m_reaped) return "had ended";
    int status = 0;
    // A program that closes its channel as it dies needs a moment more before it can be waited for.
    const auto grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(ending ? 200 : 0);
    for (;;) {
        if (waitpid(m_id, &status, WNOHANG) == m_id) {
            m_reaped = true;
            return HowItEnded(status);
        }
        if (std::chrono::steady_clock::now() >= grace) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    KillAndWait(m_id);
    m_reaped = true;
    return "was stopped";
}

PageRenderer::Ahead::Ahead(std::chrono::milliseconds limit) {
    try {
        m_renderer = std::make_shared<PageRenderer>();
    } catch (const std::runtime_error&) {
        return;  // a view that wants one tries again, and says why it cannot
    }
    m_wake = eventfd(0, EFD_CLOEXEC);
    const int channel = m_wake < 0 ? -1 : fcntl(m_renderer->m_channel, F_DUPFD_CLOEXEC, 0);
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
